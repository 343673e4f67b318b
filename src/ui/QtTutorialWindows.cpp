#include "ui/QtTutorialWindows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace kivrel {

namespace {

constexpr int kWidth = 340, kHeight = 230;
// How long the windows may take to come on screen: 40 looks, 50 ms apart.
constexpr int kShowAttempts = 40, kShowPause = 50;

/// A tutorial window: closing it by its close button asks the controller first. Escape
/// and the desktop's close shortcut close it as well, so that it can be left without a
/// mouse.
class TutorialWindow : public QWidget {
public:
    explicit TutorialWindow(std::function<bool()> shouldClose)
        : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint),
          shouldClose_(std::move(shouldClose)) {
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close)) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (shouldClose_ && !shouldClose_()) {
            event->ignore();
            return;
        }
        event->accept();
    }

private:
    std::function<bool()> shouldClose_;
};

struct HintText {
    TutorialHint hint;
    int window;
    const char* text;
};

// What each hint says, and in which window it shows. %1 stands for the activation
// modifiers, %2 to %6 for the keys right, down, left, up and under.
const HintText kHints[] = {
    {TutorialHint::Step1, 0,
     QT_TRANSLATE_NOOP("QtTutorialWindows",
                       "Keep holding them and press %2 (or %3): the outline moves to the next "
                       "window.")},
    {TutorialHint::Step2, 0,
     QT_TRANSLATE_NOOP("QtTutorialWindows",
                       "Now let go of %1: the outlined window comes to the front.")},
    {TutorialHint::Step4, 1,
     QT_TRANSLATE_NOOP("QtTutorialWindows", "Hold %1 again and press %4 (or %5) twice.")},
    {TutorialHint::Step6, 1,
     QT_TRANSLATE_NOOP("QtTutorialWindows", "Let go of %1 to bring it forward.")},
    {TutorialHint::Step10, 2,
     QT_TRANSLATE_NOOP("QtTutorialWindows",
                       "Once more: press %6 again to go further down the pile.")},
    {TutorialHint::Step12, 2,
     QT_TRANSLATE_NOOP("QtTutorialWindows", "Let go of %1. That is all there is to it.")},
};

}  // namespace

QtTutorialWindows::~QtTutorialWindows() {
    close();
}

QWidget* QtTutorialWindows::makeWindow(int index, const QString& title, const QString& intro) {
    auto* window = new TutorialWindow([this] {
        if (!closing_ && actions_.windowShouldClose) actions_.windowShouldClose();
        return true;
    });
    window->setWindowTitle(title);
    window->resize(kWidth, kHeight);
    if (look_) {
        window->setPalette(look_());
        window->setAutoFillBackground(true);
    }
    auto* layout = new QVBoxLayout(window);
    auto* introLabel = new QLabel(intro, window);
    introLabel->setWordWrap(true);
    layout->addWidget(introLabel);
    for (const HintText& h : kHints) {
        if (h.window != index) continue;
        auto* label = new QLabel(this->text(h.text), window);
        label->setWordWrap(true);
        QFont bold = label->font();  // a font, not a style sheet: the palette's text colour holds
        bold.setBold(true);
        label->setFont(bold);
        label->hide();
        layout->addWidget(label);
        hints_[h.hint] = label;
    }
    layout->addStretch();
    return window;
}

QString QtTutorialWindows::text(const char* source) const {
    const std::string* values[] = {&keys_.modifiers, &keys_.right, &keys_.down,
                                   &keys_.left,      &keys_.up,    &keys_.under};
    const QString translated = QCoreApplication::translate("QtTutorialWindows", source);
    // One pass, so that a key named like a placeholder stays as it is.
    QString out;
    for (qsizetype i = 0; i < translated.size(); ++i) {
        const QChar c = translated[i];
        const int n = i + 1 < translated.size() ? translated[i + 1].digitValue() : -1;
        if (c == '%' && n >= 1 && n <= 6) {
            out += QString::fromStdString(*values[n - 1]);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

void QtTutorialWindows::open(Actions actions, const TutorialKeys& keys) {
    close();
    actions_ = std::move(actions);
    keys_ = keys;
    completion_ = false;
    QString intro = text(QT_TRANSLATE_NOOP("QtTutorialWindows",
                                           "Kivrel moves between windows with the "
                                           "keyboard.\n\nHold %1 together. An outline "
                                           "appears on this window."));
    if (keys.doubleTap)
        intro += ' ' + text(QT_TRANSLATE_NOOP("QtTutorialWindows",
                                              "Or tap %1 twice: the outline stays without "
                                              "holding anything, the keys work alone, and "
                                              "Return or another tap brings the window "
                                              "forward."));
    windows_[0] = makeWindow(0, "Kivrel Tutorial", intro);
    windows_[1] = makeWindow(1, "Kivrel Tutorial: left and up",
                             text(QT_TRANSLATE_NOOP("QtTutorialWindows",
                                                    "The arrow keys go to the neighbouring "
                                                    "window on that side.")));
    windows_[2] = makeWindow(2, "Kivrel Tutorial: piles",
                             text(QT_TRANSLATE_NOOP("QtTutorialWindows",
                                                    "Windows that overlap form a pile. Hold %1 "
                                                    "and press %6 to go to the window "
                                                    "underneath.")));
    // The second right of the first; the third under the first's lower half, reaching
    // less far right than the first, so that a move right from the first is the second.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1280, 800);
    const QPoint origin = screen.topLeft() + QPoint(screen.width() / 2 - kWidth - 40, 120);
    windows_[0]->move(origin);
    windows_[1]->move(origin + QPoint(kWidth + 80, 0));
    windows_[2]->move(origin + QPoint(-60, kHeight / 2 + 40));
    // Named before they are shown; the first shown first: a window manager that keeps a
    // focused window in front places the others under it.
    for (QWidget* w : {windows_[0].data(), windows_[1].data(), windows_[2].data()}) {
        const auto id = static_cast<std::uint32_t>(w->winId());
        const std::string title = w->windowTitle().toStdString();
        if (made_) made_(id, title);
        if (place_)
            place_(id, title,
                   Rect{static_cast<float>(w->x()), static_cast<float>(w->y()),
                        static_cast<float>(w->width()), static_cast<float>(w->height())});
        w->show();
    }
}

void QtTutorialWindows::orderFront() {
    orderFrontOnceShown(kShowAttempts);
}

void QtTutorialWindows::orderFrontOnceShown(int attemptsLeft) {
    // The window manager takes a window in once it is mapped; ordering asked before
    // that is lost. Wait (a little at a time) until the three are on screen.
    bool shown = true;
    for (const QPointer<QWidget>& w : windows_)
        shown = shown && w && w->windowHandle() && w->windowHandle()->isExposed();
    if (!shown && attemptsLeft > 0 && windows_[0]) {
        QTimer::singleShot(kShowPause, windows_[0].data(),
                           [this, attemptsLeft] { orderFrontOnceShown(attemptsLeft - 1); });
        return;
    }
    // The third, then the second, then the first: each ends up below the next.
    for (QWidget* w : {windows_[2].data(), windows_[1].data(), windows_[0].data()}) {
        if (!w) continue;
        w->raise();
        if (bringForward_)
            bringForward_(static_cast<std::uint32_t>(w->winId()), w->windowTitle().toStdString());
    }
    if (windows_[0]) windows_[0]->activateWindow();
}

QLabel* QtTutorialWindows::hint(TutorialHint h) const {
    auto it = hints_.find(h);
    return it == hints_.end() ? nullptr : it->second.data();
}

void QtTutorialWindows::setHintVisible(TutorialHint h, bool visible) {
    if (QLabel* label = hint(h)) label->setVisible(visible);
}

void QtTutorialWindows::showCompletion(const std::string& title, bool hideHUD) {
    QWidget* first = windows_[0];
    if (!first) return;
    first->setWindowTitle(QString::fromStdString(title));
    // Built once: a later release finds it up, with the user's changes in it.
    if (completion_) return;
    completion_ = true;
    // The completion view takes the window's place.
    delete first->layout();
    for (QObject* child : first->children())
        if (auto* widget = qobject_cast<QWidget*>(child)) widget->deleteLater();
    auto* layout = new QVBoxLayout(first);
    auto* done = new QLabel(text(QT_TRANSLATE_NOOP("QtTutorialWindows",
                                                   "Well done. Hold %1, point with the arrow "
                                                   "keys and %6, and let go.\n\nClose these "
                                                   "windows when you are ready.")),
                            first);
    done->setWordWrap(true);
    layout->addWidget(done);
    auto* hide = new QCheckBox(
        QCoreApplication::translate("QtTutorialWindows", "Hide the panel with the window's name"),
        first);
    hide->setObjectName("hideHUD");
    hide->setChecked(hideHUD);  // before it is connected: showing it changes nothing
    QObject::connect(hide, &QCheckBox::toggled, first, [this](bool on) {
        if (actions_.hideHUD) actions_.hideHUD(on);
    });
    layout->addWidget(hide);
    auto* buttons = new QHBoxLayout;
    auto* feedback =
        new QPushButton(QCoreApplication::translate("QtTutorialWindows", "Send Feedback…"), first);
    auto* prefs = new QPushButton(
        QCoreApplication::translate("QtTutorialWindows", "Kivrel Preferences…"), first);
    feedback->setObjectName("feedback");
    prefs->setObjectName("launchPrefs");
    QObject::connect(feedback, &QPushButton::clicked, first, [this] {
        if (actions_.feedback) actions_.feedback();
    });
    QObject::connect(prefs, &QPushButton::clicked, first, [this] {
        if (actions_.launchPrefs) actions_.launchPrefs();
    });
    buttons->addWidget(feedback);
    buttons->addWidget(prefs);
    layout->addLayout(buttons);
}

void QtTutorialWindows::close() {
    closing_ = true;
    for (QPointer<QWidget>& w : windows_)
        if (w) w->close();  // deleted on close
    windows_ = {};
    hints_.clear();
    closing_ = false;
}

}  // namespace kivrel
