#include "ui/PaneForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "pane/TBXKivrelPreferencePane.h"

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

}  // namespace

PaneForm::PaneForm(TBXKivrelPreferencePane& pane, const QString& helpPage) : pane_(pane) {
    auto* layout = new QVBoxLayout(this);
    tabs_ = named(new QTabWidget(this), "tabbedView", tr("Kivrel settings"));
    tabs_->addTab(makeGeneralTab(), tr("General"));
    tabs_->addTab(makeKeysTab(), tr("Keys"));
    tabs_->addTab(makeAppearanceTab(), tr("Appearance"));
    tabs_->addTab(makeHelpTab(helpPage), tr("Help"));
    layout->addWidget(tabs_);
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { pane_.tabViewDidSelectTabViewItem(index); });
    // The pane opens with the keyboard on the agent's switch.
    setFocusProxy(toggleStateButton_);
}

QPushButton* PaneForm::helpButton(int tag, const QString& topic) {
    auto* button = new QPushButton(QStringLiteral("?"));
    button->setObjectName(QStringLiteral("helpButton%1").arg(tag));
    button->setAccessibleName(tr("Help on %1").arg(topic));
    button->setToolTip(tr("Help on %1").arg(topic));
    button->setFixedWidth(button->sizeHint().height());
    connect(button, &QPushButton::clicked, this, [this, tag] { pane_.displayHelp(tag); });
    return button;
}

QWidget* PaneForm::makeGeneralTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);

    auto* agentRow = new QHBoxLayout;
    toggleStateButton_ = named(new QPushButton(tr("Kivrel On")), "toggleStateButton",
                               tr("Kivrel on"), tr("Starts or stops Kivrel's agent"));
    toggleStateButton_->setCheckable(true);
    connect(toggleStateButton_, &QPushButton::clicked, this,
            [this](bool on) { pane_.toggleAgent(on ? 1 : 0); });
    enabledState_ = named(new QLabel, "enabledState", tr("Kivrel's state"));
    agentRow->addWidget(toggleStateButton_);
    agentRow->addWidget(enabledState_, 1);
    agentRow->addWidget(helpButton(0, tr("activating Kivrel")));
    layout->addLayout(agentRow);

    appNameField_ = named(new QLabel, "appNameField", tr("Program"));
    versionField_ = named(new QLabel, "versionField", tr("Version"));
    auto* about = new QHBoxLayout;
    about->addWidget(appNameField_);
    about->addWidget(versionField_, 1);
    layout->addLayout(about);
    creditsField_ = named(new QTextBrowser, "creditsField", tr("Credits"));
    creditsField_->setOpenLinks(false);
    connect(creditsField_, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { pane_.launchURL(url.toString().toStdString()); });
    layout->addWidget(creditsField_, 1);

    auto* updates = new QHBoxLayout;
    autoUpdateButton_ = named(new QCheckBox(tr("Check for updates automatically")),
                              "autoUpdateButton", tr("Check for updates automatically"));
    updates->addWidget(autoUpdateButton_, 1);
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

QWidget* PaneForm::makeKeysTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* movement = named(new QGroupBox(tr("Move the selection")), "movementBox",
                           tr("Keys that move the selection"));
    auto* fields = new QFormLayout(movement);
    const std::array<QString, 5> labels{tr("Up"), tr("Right"), tr("Down"), tr("Left"),
                                        tr("Under (down the pile)")};
    const std::array<const char*, 5> outlets{"moveUpHotKey", "moveRightHotKey", "moveDownHotKey",
                                             "moveLeftHotKey", "moveUnderHotKey"};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* field = named(new QLineEdit, outlets[i], tr("Key to move %1").arg(labels[i]));
        field->setReadOnly(true);
        fields->addRow(labels[i], field);
        movementKeyFields_[i] = field;
    }
    layout->addWidget(movement);
    auto* help = new QHBoxLayout;
    help->addStretch(1);
    help->addWidget(helpButton(1, tr("moving the selection")));
    layout->addLayout(help);
    layout->addStretch(1);
    return tab;
}

QWidget* PaneForm::makeAppearanceTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* help = new QHBoxLayout;
    help->addWidget(new QLabel(tr("How the selection looks and moves.")), 1);
    help->addWidget(helpButton(10, tr("other settings")));
    layout->addLayout(help);
    layout->addStretch(1);
    return tab;
}

QWidget* PaneForm::makeHelpTab(const QString& helpPage) {
    helpFileView_ = named(new QTextBrowser, "helpFileView", tr("Kivrel help"));
    helpFileView_->setOpenLinks(false);
    // Pages of the help book open in place; web links go to the browser.
    connect(helpFileView_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (pane_.webViewDidStartProvisionalLoad(url.toString().toStdString()))
            helpFileView_->setSource(url);
    });
    if (!helpPage.isEmpty()) helpFileView_->setSource(QUrl::fromLocalFile(helpPage));
    return helpFileView_;
}

void PaneForm::setAgentButtonState(bool on) {
    toggleStateButton_->setChecked(on);
    toggleStateButton_->setText(on ? tr("Kivrel On") : tr("Kivrel Off"));
}

void PaneForm::setAgentStatus(const std::string& text, bool alarming) {
    enabledState_->setText(QString::fromStdString(text));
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
    autoUpdateButton_->setChecked(on);
}

int PaneForm::selectedTab() {
    return tabs_->currentIndex();
}

std::optional<int> PaneForm::tabWithIdentifier(const std::string& identifier) {
    for (std::size_t i = 0; i < kTabIdentifiers.size(); ++i)
        if (identifier == kTabIdentifiers[i]) return static_cast<int>(i);
    return std::nullopt;
}

void PaneForm::selectTab(int index) {
    tabs_->setCurrentIndex(index);
}

void PaneForm::whitenMovementKeyFields() {
    for (QLineEdit* field : movementKeyFields_) field->setStyleSheet("background: white;");
}

}  // namespace kivrel
