/*
 * Builds the settings form of four tabs and joins it to `pane_` in both directions. The
 * constructor makes the pages, and the handlers connected there pass what the user changes to
 * `pane_`, often as a tag with its value. The other way, setters show values in the controls;
 * those for checkable buttons, sliders and pop-ups block the control's signals, so that a value
 * shown is not taken for a change by the user. Controls are registered by tag or bit while the
 * pages are built, and the setters find them there.
 */
#include "ui/PaneForm.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <cmath>

#include "agent/RepeatGate.h"
#include "pane/TBXKivrelPreferencePane.h"
#include "ui/AccessibleComboBox.h"
#include "ui/KeyField.h"

namespace kivrel {

namespace {

/// Names a control for scripts and tests (its outlet) and for screen readers.
template <class W>
W* named(W* widget, const char* outlet, const QString& accessibleName,
         const QString& description = {}) {
    widget->setObjectName(QString::fromLatin1(outlet));
    widget->setAccessibleName(accessibleName);
    if (!description.isEmpty()) widget->setAccessibleDescription(description);
    return widget;
}

/// A label that shows a value (a state, a version, a slider's value): a screen reader
/// reads a label by its name, so its name stays its text; what it is goes in its
/// description.
QLabel* display(const char* outlet, const QString& description) {
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(outlet));
    label->setAccessibleDescription(description);
    return label;
}

}  // namespace

PaneForm::PaneForm(TBXKivrelPreferencePane& pane, const QString& helpPage) : pane_(pane) {
    AccessibleComboBox::install();  // pop-ups named by their labels
    auto* layout = new QVBoxLayout(this);
    tabs_ = named(new QTabWidget(this), "tabbedView", tr("Kivrel settings"));
    // Each page is named as its tab, so that a listener knows where the controls are.
    for (const auto& [page, title] :
         {std::pair{makeGeneralTab(), tr("General")}, std::pair{makeKeysTab(), tr("Keys")},
          std::pair{makeAppearanceTab(), tr("Appearance")},
          std::pair{makeHelpTab(helpPage), tr("Help")}}) {
        page->setAccessibleName(title);
        tabs_->addTab(page, title);
    }
    layout->addWidget(tabs_);
    // Connected only once the pages are in: the first `addTab` moves the current index from -1 to
    // 0, and the signal for that would reach `pane_` while the form is still being built. The
    // index follows the order of the pages in the list above, so `kKeysTab` and `kTabIdentifiers`
    // have to agree with that order.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        pane_.tabViewDidSelectTabViewItem(index);
        // On the keys tab the keyboard goes to the first key field, ready for a key.
        if (index == TBXKivrelPreferencePane::kKeysTab) movementKeyFields_[0]->setFocus();
    });
}

void PaneForm::showFocus(QTextBrowser* page) {
    // A page that takes the keyboard (Tab walks its links) says so as plainly as a button:
    // the style's frame alone hardly changes.
    page->setStyleSheet(
        QStringLiteral("QTextBrowser:focus { border: 2px solid palette(highlight); }"));
}

QWidget* PaneForm::initialKeyView() const {
    return toggleStateButton_;
}

// The tag serves twice, in the object name and as the topic given to `displayHelp`: tag 3 makes
// `helpButton3`. The General and Keys tabs both use tag 0, so their two buttons open the same help
// and have the same object name.
QPushButton* PaneForm::helpButton(int tag, const QString& topic) {
    auto* button = new QPushButton(QStringLiteral("?"));
    button->setObjectName(QStringLiteral("helpButton%1").arg(tag));
    button->setAccessibleName(tr("Help on %1").arg(topic));
    button->setToolTip(tr("Help on %1").arg(topic));
    // The width is taken from the hinted height, which makes the button roughly square instead of
    // as wide as a text button.
    button->setFixedWidth(button->sizeHint().height());
    connect(button, &QPushButton::clicked, this, [this, tag] { pane_.displayHelp(tag); });
    return button;
}

QWidget* PaneForm::makeGeneralTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);

    // The rows and their widgets are made without a parent. `addLayout` on the tab's layout gives
    // them to the tab, which then deletes them with itself.
    auto* agentRow = new QHBoxLayout;
    toggleStateButton_ = named(new QPushButton(tr("Kivrel On")), "toggleStateButton",
                               tr("Kivrel on"), tr("Starts or stops Kivrel's agent"));
    toggleStateButton_->setCheckable(true);
    // Toggled, not clicked: assistive technology toggles a checkable button without a click.
    // What the form shows itself is set with its signals blocked, so that it writes nothing.
    connect(toggleStateButton_, &QPushButton::toggled, this,
            [this](bool on) { pane_.toggleAgent(on ? 1 : 0); });
    enabledState_ = display("enabledState", tr("Kivrel's state"));
    agentRow->addWidget(toggleStateButton_);
    agentRow->addWidget(enabledState_, 1);
    agentRow->addWidget(helpButton(0, tr("activating Kivrel")));
    layout->addLayout(agentRow);

    appNameField_ = display("appNameField", tr("Program"));
    versionField_ = display("versionField", tr("Version"));
    auto* about = new QHBoxLayout;
    about->addWidget(appNameField_);
    about->addWidget(versionField_, 1);
    layout->addLayout(about);
    creditsField_ = named(new QTextBrowser, "creditsField", tr("Credits"));
    // With this off the browser does not follow a link itself but still emits `anchorClicked`, so
    // the link goes to `pane_` and the credits stay in view.
    creditsField_->setOpenLinks(false);
    showFocus(creditsField_);
    connect(creditsField_, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { pane_.launchURL(url.toString().toStdString()); });
    layout->addWidget(creditsField_, 1);

    auto* updates = new QHBoxLayout;
    autoUpdateButton_ = named(new QCheckBox(tr("Check for updates &automatically")),
                              "autoUpdateButton", tr("Check for updates automatically"));
    connect(autoUpdateButton_, &QCheckBox::toggled, this,
            [this](bool on) { pane_.autoUpdateChecked(on); });
    auto* checkNow = named(new QPushButton(tr("Check &Now")), "checkForUpdatesButton",
                           tr("Check for updates now"));
    connect(checkNow, &QPushButton::clicked, this, [this] { pane_.checkForUpdates(); });
    updates->addWidget(autoUpdateButton_, 1);
    updates->addWidget(checkNow);
    updates->addWidget(helpButton(3, tr("updates")));
    layout->addLayout(updates);

    auto* buttons = new QHBoxLayout;
    auto* tutorial =
        named(new QPushButton(tr("Show the Tutorial")), "tutorialButton", tr("Show the tutorial"),
              tr("Starts Kivrel if needed and shows "
                 "its tutorial"));
    auto* feedback = named(new QPushButton(tr("Send Feedback…")), "feedbackButton",
                           tr("Send feedback"), tr("Opens the feedback page in the browser"));
    auto* visit = named(new QPushButton(tr("Kivrel on the Web")), "visitButton",
                        tr("Kivrel on the web"), tr("Opens Kivrel's page in the browser"));
    connect(tutorial, &QPushButton::clicked, this, [this] { pane_.runTutorial(); });
    connect(feedback, &QPushButton::clicked, this, [this] { pane_.feedback(); });
    connect(visit, &QPushButton::clicked, this, [this] { pane_.visit(); });
    for (QPushButton* b : {tutorial, feedback, visit}) buttons->addWidget(b);
    layout->addLayout(buttons);
    return tab;
}

// The `&` in a title marks its access key and is taken out of the spoken name: "&Repeat held keys"
// is read as "Repeat held keys". The box is stored under its tag, by which `setCheckbox` finds it
// and under which `pane_` hears of a change.
QCheckBox* PaneForm::checkbox(int tag, const char* outlet, const QString& title) {
    auto* box = named(new QCheckBox(title), outlet, QString(title).remove('&'));
    connect(box, &QCheckBox::toggled, this, [this, tag](bool on) { pane_.enableChecked(tag, on); });
    checkboxes_[tag] = box;
    return box;
}

QSlider* PaneForm::slider(int tag, const char* outlet, const QString& name, QLabel* value) {
    // Hundredths of the stored value, which is used as it stands.
    auto* bar = named(new QSlider(Qt::Horizontal), outlet, name);
    // The repeat rate runs from 0.10 to 1.00, the other slider from 0.00 to 2.00. The range is set
    // before the signal is connected, because a minimum of 10 lifts the slider's initial 0 and
    // emits `valueChanged`. The handler would then write a value nobody chose, and would call
    // `showSliderValues` before the sliders are registered.
    bar->setRange(tag == TBXKivrelPreferencePane::kRepeatRateTag ? 10 : 0,
                  tag == TBXKivrelPreferencePane::kRepeatRateTag ? 100 : 200);
    connect(bar, &QSlider::valueChanged, this, [this, tag](int hundredths) {
        showSliderValues();
        pane_.changeSlider(tag, static_cast<float>(hundredths) / 100.0f);
    });
    // The value beside it is read as its description, in the words the label shows.
    sliderValues_[tag] = value;
    sliders_[tag] = bar;
    return bar;
}

// Refreshes both labels whichever slider moved, so both sliders and both labels must exist before
// the first call. A delay slider at 35 shows "0.35 s"; the rate is first turned into an interval
// by `RepeatGate`, so its label does not show the slider's own number. The spoken descriptions are
// copied last, once the labels have their new text.
void PaneForm::showSliderValues() {
    const double delay = sliders_[TBXKivrelPreferencePane::kInitialDelayTag]->value() / 100.0;
    const double rate = sliders_[TBXKivrelPreferencePane::kRepeatRateTag]->value() / 100.0;
    delayTextField_->setText(tr("%1 s").arg(delay, 0, 'f', 2));
    // What the agent waits between two moves of a held arrow.
    repeatTextField_->setText(
        tr("every %1 s").arg(RepeatGate::intervalForStoredRate(rate), 0, 'f', 2));
    for (auto& [tag, bar] : sliders_)
        if (QLabel* value = sliderValues_[tag]) bar->setAccessibleDescription(value->text());
}

QComboBox* PaneForm::popUp(const char* outlet, const QString& name,
                           std::initializer_list<std::pair<int, QString>> items) {
    auto* box = named(new QComboBox, outlet, name);
    // The tag is kept as the item's data, and `pane_` is told the tag, not the row. The items go
    // in before the signal is connected, since the first one added to an empty box makes it
    // current and would be reported as a choice.
    for (const auto& [tag, title] : items) box->addItem(title, tag);
    // Any change of the item: one chosen from the accessible list as well as by hand.
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, box](int index) {
        showChosenInList(box);
        // Index -1 means that no item is current; the list's selection is still cleared for it,
        // but `pane_` hears nothing.
        if (index >= 0) pane_.popUpSelected(box->itemData(index).toInt());
    });
    // Assistive technology chooses an item by selecting it in the pop-up's list while the
    // list is closed; the box takes it as its item, as a click in the open list does.
    connect(box->view()->selectionModel(), &QItemSelectionModel::selectionChanged, box,
            [box](const QItemSelection& selected) {
                // In an open list the selection also moves while the user is only looking through
                // the items, so it does not count as a choice there. `showChosenInList` selects a
                // row too and so comes back here, but with the row that is already current;
                // `setCurrentIndex` then changes nothing and the round ends. The connection is to
                // the selection model the view has now, so a later change of the box's model or
                // view would need it made again.
                if (box->view()->isVisible() || selected.indexes().isEmpty()) return;
                box->setCurrentIndex(selected.indexes().first().row());
            });
    return box;
}

void PaneForm::showChosenInList(QComboBox* box) {
    // The closed list selects the item shown, so that a screen reader reads it as the
    // pop-up's value.
    QItemSelectionModel* selection = box->view()->selectionModel();
    // With no current item the row is -1, which gives an invalid index, and the list is left with
    // nothing selected.
    const QModelIndex chosen = box->model()->index(box->currentIndex(), box->modelColumn());
    if (chosen.isValid())
        selection->select(chosen, QItemSelectionModel::ClearAndSelect);
    else
        selection->clearSelection();
}

// Builds the key fields in two groups, then the modifier boxes. Tags 0 to 4 are the movement keys
// and 5 to 10 the other keys; a tag identifies its field both to `captureKey` and to the setters
// that look fields up.
QWidget* PaneForm::makeKeysTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    struct KeyRow {
        int tag;
        const char* outlet;
        QString label;
    };
    const KeyRow movement[] = {{0, "moveUpHotKey", tr("Up")},
                               {1, "moveRightHotKey", tr("Right")},
                               {2, "moveDownHotKey", tr("Down")},
                               {3, "moveLeftHotKey", tr("Left")},
                               {4, "moveUnderHotKey", tr("Under (down the pile)")}};
    const KeyRow others[] = {{5, "openPrefPane", tr("Kivrel Preferences")},
                             {6, "takeScreenshot", tr("Debugging capture")},
                             {7, "closeWindow", tr("Close the window")},
                             {8, "showPreview", tr("Show the content")},
                             {9, "CancelSelection", tr("Cancel")},
                             {10, "SnapToSelection", tr("Bring to the front")}};
    // `marks` is for the movement rows alone: their tags are also the positions in
    // `movementKeyFields_` and `conflictMarks_`, so they must start at 0 and stay within those
    // arrays. The other rows are reached only through their "tag" property.
    auto addFields = [this](QGroupBox* box, const auto& rows, bool marks) {
        auto* fields = new QFormLayout(box);
        for (const KeyRow& row : rows) {
            auto* field = named(
                new KeyField([this, tag = row.tag](std::optional<std::uint16_t> key) {
                    // The field may report no key at all; that is dropped here and does not reach
                    // `pane_`.
                    if (key) pane_.captureKey(tag, key);
                }),
                row.outlet, tr("Key for %1").arg(row.label), tr("Type the key that does this"));
            // `setKeyFieldText` and `highlightKeyField` find a field by this property, so a field
            // without it can't be reached by tag.
            field->setProperty("tag", row.tag);
            auto* line = new QHBoxLayout;
            line->addWidget(field, 1);
            if (marks) {
                auto* mark = new QLabel(QStringLiteral("\u26A0"));
                // The object name counts from 5, not from 0: the mark for Up is `conflictMark5`
                // and the one for Under `conflictMark9`. The array and `setConflictMarkShown` use
                // the plain tag.
                mark->setObjectName(QStringLiteral("conflictMark%1").arg(row.tag + 5));
                mark->setAccessibleName(tr("Assigned twice"));
                mark->setToolTip(tr("This key has another action too"));
                mark->setStyleSheet(QStringLiteral("color: red;"));
                // Stays hidden until `setConflictMarkShown` reports a conflict for this row.
                mark->hide();
                line->addWidget(mark);
                movementKeyFields_[static_cast<std::size_t>(row.tag)] = field;
                conflictMarks_[static_cast<std::size_t>(row.tag)] = mark;
            }
            fields->addRow(row.label, line);
        }
    };
    auto* movementBox = named(new QGroupBox(tr("Move the selection")), "movementBox",
                              tr("Keys that move the selection"));
    addFields(movementBox, movement, true);
    auto* cancelBox = named(new QGroupBox(tr("During a selection")), "cancelBox",
                            tr("Other keys during a selection"));
    addFields(cancelBox, others, false);
    layout->addWidget(movementBox);
    layout->addWidget(cancelBox);

    auto* modifiers = new QHBoxLayout;
    modifiers->addWidget(new QLabel(tr("Hold to select:")));
    // Each box stands for one bit of the mask. A change sends `pane_` that bit and its new state,
    // not the whole mask, and `setModifierCheckboxes` goes through the same bits to show a mask.
    const std::pair<std::uint32_t, std::pair<const char*, QString>> boxes[] = {
        {0x200, {"shiftCheckBox", tr("&Shift")}},
        {0x1000, {"controlCheckBox", tr("C&trl")}},
        {0x800, {"optionCheckBox", tr("&Alt")}},
        {0x100, {"commandCheckBox", tr("S&uper")}}};
    for (const auto& [bit, box] : boxes) {
        auto* check = named(new QCheckBox(box.second), box.first, QString(box.second).remove('&'));
        connect(check, &QCheckBox::toggled, this,
                [this, bit = bit](bool on) { pane_.updateModifierStates(bit, on); });
        modifierBoxes_[bit] = check;
        modifiers->addWidget(check);
    }
    modifiersField_ = display("modifiersField", tr("Modifiers held to select"));
    modifiers->addWidget(modifiersField_, 1);
    modifiers->addWidget(helpButton(0, tr("activating Kivrel")));
    layout->addLayout(modifiers);
    auto* help = new QHBoxLayout;
    help->addStretch(1);
    help->addWidget(helpButton(1, tr("moving the selection")));
    help->addWidget(helpButton(2, tr("the other keys")));
    layout->addLayout(help);
    layout->addStretch(1);
    return tab;
}

QWidget* PaneForm::makeAppearanceTab() {
    using Pane = TBXKivrelPreferencePane;
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(
        checkbox(Pane::kAnimateTag, "animateButton", tr("&Glide to the next window")));

    layout->addWidget(checkbox(Pane::kKeyRepeatTag, "keyRepeatButton", tr("&Repeat held keys")));
    auto* repeat = new QFormLayout;
    // Both labels are made before the sliders, because `slider` stores the pointer it is given as
    // the label to read the value from.
    delayTextField_ = display("delayTextField", tr("Delay before repeating"));
    repeatTextField_ = display("repeatTextField", tr("Repeat interval"));
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(slider(Pane::kInitialDelayTag, "repeatDelaySlider",
                               tr("Delay before repeating"), delayTextField_),
                        1);
    delayRow->addWidget(delayTextField_);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(
        slider(Pane::kRepeatRateTag, "repeatRateSlider", tr("Repeat rate"), repeatTextField_), 1);
    rateRow->addWidget(repeatTextField_);
    // The labels' access keys give the keyboard to their sliders.
    auto* delayLabel = new QLabel(tr("De&lay"));
    // `slider` has filled `sliders_` by now; asked any earlier, the map would give a null pointer
    // and the label's access key would lead nowhere.
    delayLabel->setBuddy(sliders_[Pane::kInitialDelayTag]);
    auto* rateLabel = new QLabel(tr("Ra&te"));
    rateLabel->setBuddy(sliders_[Pane::kRepeatRateTag]);
    repeat->addRow(delayLabel, delayRow);
    repeat->addRow(rateLabel, rateRow);
    layout->addLayout(repeat);

    auto* order = new QFormLayout;
    layout->addWidget(checkbox(Pane::kHorizontalWrapTag, "enableHorizontalWrapButton",
                               tr("&Wrap around at the left and right edges")));
    layout->addWidget(checkbox(Pane::kVerticalWrapTag, "enableVerticalWrapButton",
                               tr("Wrap around at the top and bottom &edges")));
    // All three pop-ups report through `popUpSelected` with nothing but the tag, so a tag may
    // appear in only one of them: 52 to 63 are divided between the two orders, 50 and 51 belong to
    // the cycling. The rows may be put in another order freely, as the tag is what is looked up.
    horizontalPopup_ = popUp("HorizontalPopup", tr("Compare windows left and right by"),
                             {{54, tr("the first selected window")},
                              {53, tr("their left edges")},
                              {52, tr("their right edges")},
                              {58, tr("their leading edges")},
                              {60, tr("their centres")},
                              {62, tr("their positions on the screen")}});
    verticalPopup_ = popUp("VerticalPopup", tr("Compare windows up and down by"),
                           {{57, tr("the first selected window")},
                            {55, tr("their top edges")},
                            {56, tr("their bottom edges")},
                            {59, tr("their leading edges")},
                            {61, tr("their centres")},
                            {63, tr("their positions on the screen")}});
    cyclePopup_ = popUp("cycleDirectionPopup", tr("The action key cycles"),
                        {{50, tr("up the pile")}, {51, tr("down the pile")}});
    order->addRow(tr("Left and r&ight:"), horizontalPopup_);
    order->addRow(tr("Up and &down:"), verticalPopup_);
    order->addRow(tr("C&ycling:"), cyclePopup_);
    layout->addLayout(order);

    layout->addWidget(checkbox(Pane::kDoubleTapTag, "doubleTapButton",
                               tr("Activate with a double ta&p of the modifiers")));
    persistentDoubleTap_ = named(new QRadioButton(tr("Stay &up after a double tap")),
                                 "persistentModeMatrix", tr("Stay up after a double tap"));
    persistentOther_ = named(new QRadioButton(tr("Stay up &only while held")),
                             "persistentModeCell75", tr("Stay up only while held"));
    for (auto [cell, button] : {std::pair{Pane::kPersistentDoubleTapCell, persistentDoubleTap_},
                                std::pair{Pane::kPersistentOtherCell, persistentOther_}}) {
        connect(button, &QRadioButton::toggled, this, [this, cell = cell](bool on) {
            // The two buttons exclude each other as children of the same tab, so one click toggles
            // both. Only the one that went on is reported; otherwise `pane_` would hear of two
            // cells for one choice.
            if (on) pane_.updatePersistentState(cell);
        });
        layout->addWidget(button);
    }

    auto* colour = new QHBoxLayout;
    overlayColorWell_ = named(new QPushButton, "overlayColorWell", tr("Overlay colour"),
                              tr("Opens the colour panel"));
    defaultColorButton_ = named(new QPushButton(tr("Use the Desktop's &Highlight")),
                                "defaultColorButton", tr("Use the desktop's highlight colour"));
    connect(defaultColorButton_, &QPushButton::clicked, this, [this] { pane_.useSystemColor(); });
    // Passes on the colour last given to `setOverlayColor`, not one read back from the button,
    // whose style has lost the alpha.
    connect(overlayColorWell_, &QPushButton::clicked, this,
            [this] { pane_.chooseOverlayColor(wellColor_); });
    auto* colourLabel = new QLabel(tr("&Colour:"));
    colourLabel->setBuddy(overlayColorWell_);  // its access key opens the colour panel
    colour->addWidget(colourLabel);
    colour->addWidget(overlayColorWell_);
    colour->addWidget(defaultColorButton_);
    colour->addStretch(1);
    colour->addWidget(helpButton(10, tr("other settings")));
    layout->addLayout(colour);
    layout->addStretch(1);
    return tab;
}

// The browser is itself the tab's page, so the constructor's loop replaces the spoken name given
// here with the tab's title, "Help".
QWidget* PaneForm::makeHelpTab(const QString& helpPage) {
    helpFileView_ = named(new QTextBrowser, "helpFileView", tr("Kivrel help"));
    helpFileView_->setOpenLinks(false);
    showFocus(helpFileView_);
    // Pages of the help book open in place; web links go to the browser.
    connect(helpFileView_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (pane_.webViewDidStartProvisionalLoad(url.toString().toStdString()))
            helpFileView_->setSource(url);
    });
    // Without a path the view simply stays empty.
    if (!helpPage.isEmpty()) helpFileView_->setSource(QUrl::fromLocalFile(helpPage));
    return helpFileView_;
}

void PaneForm::setAgentButtonState(bool on) {
    // Without this, showing the agent's state would emit `toggled` and call `toggleAgent`, as if
    // the user had pressed the button. The caption changes only in this method: a press by the
    // user leaves it alone until the state is shown again.
    const QSignalBlocker quiet(toggleStateButton_);
    toggleStateButton_->setChecked(on);
    toggleStateButton_->setText(on ? tr("Kivrel On") : tr("Kivrel Off"));
}

void PaneForm::setAgentStatus(const std::string& text, bool alarming) {
    enabledState_->setText(QString::fromStdString(text));
    // The empty style sheet takes the red off again once the state is no longer alarming.
    enabledState_->setStyleSheet(alarming ? QStringLiteral("color: red;") : QString());
}

void PaneForm::setAppName(const std::string& text) {
    appNameField_->setText(QString::fromStdString(text));
}

void PaneForm::setVersion(const std::string& text) {
    versionField_->setText(QString::fromStdString(text));
}

void PaneForm::setCredits(const std::string& html) {
    creditsField_->setHtml(QString::fromStdString(html));
}

void PaneForm::setAutoUpdate(bool on) {
    const QSignalBlocker quiet(autoUpdateButton_);
    autoUpdateButton_->setChecked(on);
}

int PaneForm::selectedTab() {
    return tabs_->currentIndex();
}

// The position in `kTabIdentifiers` is returned as the tab's index, ready for `selectTab`. The
// comparison is exact, case included, and an unknown identifier gives `nullopt` instead of falling
// back to some tab.
std::optional<int> PaneForm::tabWithIdentifier(const std::string& identifier) {
    for (std::size_t i = 0; i < kTabIdentifiers.size(); ++i)
        if (identifier == kTabIdentifiers[i]) return static_cast<int>(i);
    return std::nullopt;
}

// The signals are not blocked here, unlike in the setters for values: a real change of tab runs
// the `currentChanged` handler, which tells `pane_` and, on the keys tab, puts the keyboard in the
// first field. Selecting the tab already shown does neither.
void PaneForm::selectTab(int index) {
    tabs_->setCurrentIndex(index);
}

void PaneForm::whitenMovementKeyFields() {
    // Covers the movement fields only. The white is the same style that `highlightKeyField` gives
    // a field when its highlight ends.
    for (QLineEdit* field : movementKeyFields_) field->setStyleSheet("background: white;");
}

void PaneForm::setCheckbox(int tag, bool on) {
    auto it = checkboxes_.find(tag);
    // A tag without a checkbox is ignored. Looking it up with `[]` instead would add a null entry
    // to the map.
    if (it == checkboxes_.end()) return;
    const QSignalBlocker quiet(it->second);  // showing a value writes nothing
    it->second->setChecked(on);
}

void PaneForm::setSliderValue(int tag, float value) {
    auto it = sliders_.find(tag);
    if (it == sliders_.end()) return;
    QSignalBlocker quiet(it->second);  // showing a value writes nothing
    // The reverse of the division by 100 in the slider's handler: 0.35 sets position 35. It
    // rounds, because a float product may fall just short of the whole number and a bare cast
    // would then lose a hundredth. The slider holds the result within its range, so a rate of 0.05
    // shows as 10, and with the signals blocked that adjusted value is not written back.
    it->second->setValue(static_cast<int>(std::lround(value * 100.0f)));
    // The blocked signal would have refreshed the labels, so it is done by hand.
    showSliderValues();
}

void PaneForm::setRepeatSlidersEnabled(bool enabled) {
    // Touches the sliders only; the labels beside them are switched by `setRepeatFieldsEnabled`.
    for (auto& [tag, bar] : sliders_) bar->setEnabled(enabled);
}

void PaneForm::setRepeatFieldsEnabled(bool enabled) {
    delayTextField_->setEnabled(enabled);
    repeatTextField_->setEnabled(enabled);
}

void PaneForm::selectSortItem(bool horizontal, int tag) {
    QComboBox* box = horizontal ? horizontalPopup_ : verticalPopup_;
    {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(box->findData(tag));  // -1, no item, for a tag it lacks
    }
    // The blocked handler would have done this. It runs after the blocker's scope has ended, yet
    // writes nothing: the list's selection hands the box the row it already has, and that emits no
    // change.
    showChosenInList(box);
}

void PaneForm::selectCycleItem(int tag) {
    {
        // As in `selectSortItem`: a tag that is not in the list leaves the pop-up with no item,
        // and the list's selection is brought into line afterwards.
        const QSignalBlocker quiet(cyclePopup_);
        cyclePopup_->setCurrentIndex(cyclePopup_->findData(tag));
    }
    showChosenInList(cyclePopup_);
}

// Any tag but `kPersistentDoubleTapCell` selects the other button. Both are blocked because
// checking one unchecks its partner, and either may emit `toggled`. `cell75Enabled` only decides
// whether the second button can be used; it may be checked and disabled at once.
void PaneForm::setPersistentCell(int tag, bool cell75Enabled) {
    const QSignalBlocker quietOne(persistentDoubleTap_), quietOther(persistentOther_);
    (tag == TBXKivrelPreferencePane::kPersistentDoubleTapCell ? persistentDoubleTap_
                                                              : persistentOther_)
        ->setChecked(true);
    persistentOther_->setEnabled(cell75Enabled);
}

void PaneForm::setOverlayColor(const Color& color) {
    // Kept whole, alpha included, for the colour panel to start from. The button shows only
    // `name()`, which leaves the alpha out: red at half alpha appears as "#ff0000".
    wellColor_ = color;
    const QColor shown = QColor::fromRgbF(color.red, color.green, color.blue, color.alpha);
    overlayColorWell_->setStyleSheet(QStringLiteral("background: %1;").arg(shown.name()));
    overlayColorWell_->setText(shown.name());
    // A listener hears the colour too, not only what the button does.
    overlayColorWell_->setAccessibleDescription(tr("%1, opens the colour panel").arg(shown.name()));
}

void PaneForm::setDefaultColorButtonEnabled(bool enabled) {
    defaultColorButton_->setEnabled(enabled);
}

void PaneForm::setModifierCheckboxes(std::uint32_t mask) {
    // Each box shows its own bit: a mask of 0x300 checks Shift (0x200) and Super (0x100) and
    // unchecks the other two. Bits without a box are ignored.
    for (auto& [bit, box] : modifierBoxes_) {
        const QSignalBlocker quiet(box);
        box->setChecked((mask & bit) != 0);
    }
}

void PaneForm::setModifiersText(const std::string& glyphs) {
    modifiersField_->setText(QString::fromStdString(glyphs));
}

void PaneForm::setKeyFieldText(int tag, const std::string& text) {
    // The search covers the whole form, so it reaches the fields of both groups. The `isValid`
    // test matters for tag 0: a line edit without the property would also read as 0 and would get
    // the text meant for Up.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        if (field->property("tag").toInt() == tag && field->property("tag").isValid())
            field->setText(QString::fromStdString(text));
}

// A negative tag means the field that has the keyboard now; otherwise the field is found by its
// "tag" property. If none matches, nothing happens.
void PaneForm::highlightKeyField(int tag, bool highlighted) {
    QLineEdit* field = nullptr;
    for (QLineEdit* f : findChildren<QLineEdit*>())
        if (tag < 0 ? f->hasFocus()
                    : (f->property("tag").isValid() && f->property("tag").toInt() == tag))
            field = f;
    if (!field) return;
    // Highlighting removes the white background, which returns the field to the style's own look,
    // and selects its text; ending it does the opposite.
    field->setStyleSheet(highlighted ? QString() : QStringLiteral("background: white;"));
    if (highlighted)
        field->selectAll();
    else
        field->deselect();
}

void PaneForm::setConflictMarkShown(int index, bool shown) {
    // The index is the movement row's tag, 0 for Up to 4 for Under, and not the number in the
    // mark's object name. Anything outside the array is ignored.
    if (index < 0 || index >= static_cast<int>(conflictMarks_.size())) return;
    const auto i = static_cast<std::size_t>(index);
    // The description is switched together with the mark. When the mark goes, the field gets back
    // the same words `makeKeysTab` gave it, so the two texts have to be changed together.
    conflictMarks_[i]->setVisible(shown);
    // A listener on the field hears the mark too, not only who reads the row.
    movementKeyFields_[i]->setAccessibleDescription(
        shown ? tr("Assigned twice: this key has another action too")
              : tr("Type the key that does this"));
}

}  // namespace kivrel
