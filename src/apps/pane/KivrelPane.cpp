// Kivrel's pane as the settings host loads it: the plug-in in
// Kivrel.prefPane/Contents/MacOS/Kivrel, its logic wired to the real platform.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "base/Constants.h"
#include "base/ValueConversions.h"
#include "desktops/DesktopTable.h"
#include "linux/CanberraSound.h"
#include "linux/CrashReportFolder.h"
#include "linux/FilePreferences.h"
#include "linux/LinuxBundles.h"
#include "linux/LinuxProcessList.h"
#include "linux/LocalFiles.h"
#include "linux/SyslogLog.h"
#include "linux/XkbKeyboardLayout.h"
#include "model/CommandTable.h"
#include "pane/TBXKivrelPreferencePane.h"
#include "platform/UpdateChecker.h"
#include "qt/DBusNotifications.h"
#include "qt/FeedUpdateChecker.h"
#include "qt/PaneTranslations.h"
#include "qt/QtAlerts.h"
#include "qt/QtApplication.h"
#include "qt/QtDesktop.h"
#include "qt/QtHelpViewer.h"
#include "qt/QtRunLoop.h"
#include "qt/QtWebProbe.h"
#include "ui/PaneForm.h"
#include "ui/PreferencePanePlugin.h"

namespace kivrel {
namespace {

/// The bell, for the pane's beeps: the X bell on X11; where the desktop has none (on
/// Wayland), the sound theme's, as the agent's.
class PaneBell : public Sound {
public:
    void beep() override {
        if (QGuiApplication::platformName() == "xcb") {
            QApplication::beep();
            return;
        }
        // Made at the first beep that needs it and kept for later ones, so a session on X11 never
        // creates it.
        if (!theme_) theme_ = std::make_unique<CanberraSound>(nullptr);
        theme_->beep();
    }

private:
    std::unique_ptr<CanberraSound> theme_;
};

// Owns the platform services and the pane's logic, and passes the host's calls on to that logic.
// initWithBundle() has to come first, since it makes pane_, which the other calls use. The order
// of the members matters: they are built from top to bottom and destroyed from bottom to top, and
// several refer to ones above them.
class KivrelPanePlugin : public PreferencePanePlugin {
public:
    bool initWithBundle(const std::string& bundlePath, PreferencesHost& host) override {
        bundle_ = bundlePath;
        translations_ = std::make_unique<PaneTranslations>(bundlePath);
        const Value::Dictionary info = bundles_.infoDictionary(bundlePath);
        auto text = [&](const char* key) { return ValueConversions::stringFor(info, key); };
        // Both callbacks capture this and use alerts_ and desktop_, which are declared above
        // updater_ and therefore outlive it.
        updater_ = std::make_unique<FeedUpdateChecker>(
            text(FeedUpdateChecker::kFeedKey), intValueOfString(text("CFBundleVersion")),
            [this](const std::string& m, const std::string& i, const std::string& b,
                   const std::string& a) {
                AlertRequest request;
                request.message = m;
                request.information = i;
                request.buttons = {b, a};
                return alerts_.runModal(request).result;
            },
            [this](const std::string& page) { desktop_.openURL(page); });
        help_ = std::make_unique<QtHelpViewer>(preferences_, TBXKivrelPreferencePane::kHelpDomain,
                                               TBXKVAppID, bundlePath);
        // Filled by position, so the order must match the declaration of Services. desktop_
        // appears twice because it fills two of the roles. help_ and updater_ are dereferenced
        // here and must have been made before.
        TBXKivrelPreferencePane::Services s{
            preferences_, distributed_, processes_,   keyboardLayout_, desktop_,      desktop_,
            bundles_,     files_,       application_, runLoop_,        alerts_,       bell_,
            log_,         web_,         *help_,       *updater_,       crashReports_, host};
        TBXKivrelPreferencePane::initialize(preferences_, log_);
        pane_ = std::make_unique<TBXKivrelPreferencePane>(
            s, [this](const std::string& english) { return translations_->translate(english); });
        return pane_->initWithBundle(bundlePath);
    }

    // Needs the logic made by initWithBundle(), as the form is built on *pane_. Without the help
    // book in the bundle the form gets an empty page path.
    QWidget* loadMainView() override {
        QString page;
        const std::string book = bundle_ + "/Contents/Resources/Kivrel Help/index.html";
        if (bundles_.fileExists(book)) page = QString::fromStdString(book);
        form_ = new PaneForm(*pane_, page);
        pane_->setView(form_);
        // Alerts need the form as their window, so they are told of it as soon as it exists.
        alerts_.setSheetWindow(form_);
        return form_;
    }
    void mainViewDidLoad() override { pane_->mainViewDidLoad(); }
    // Null until loadMainView() has made the form.
    QWidget* initialKeyView() override { return form_ ? form_->initialKeyView() : nullptr; }
    void willSelect() override { pane_->willSelect(); }
    void didSelect() override { pane_->didSelect(); }
    int shouldUnselect() override { return pane_->shouldUnselect(); }
    void didUnselect() override { pane_->didUnselect(); }

    // The view is cleared first, so that the logic does not reach for a form the host's window may
    // already have deleted.
    ~KivrelPanePlugin() override {
        // The form belongs to the host's window; the logic goes first.
        if (pane_) pane_->setView(nullptr);
        // Destroyed here, while the services it holds references to still exist.
        pane_.reset();
    }

private:
    std::string bundle_;
    // Also on standard error when KIVREL_LOG_STDERR is set, as the agent's.
    SyslogLog log_{"Kivrel", std::getenv("KIVREL_LOG_STDERR") != nullptr};
    FilePreferences preferences_;
    DBusNotifications distributed_;
    LinuxProcessList processes_;
    /// Key names under the desktop's keyboard layout, followed while the pane is open,
    /// or a US layout where it cannot be read.
    std::unique_ptr<FollowedKeyboardLayout> liveLayout_ = desktopLayout();
    // Must stay below liveLayout_: it is initialized from it, and it is destroyed before it, so no
    // handler runs on a layout that is gone.
    std::unique_ptr<QSocketNotifier> layoutEvents_ = followKeyboard();
    std::unique_ptr<XkbKeyboardLayout> usLayout_ = XkbKeyboardLayout::fromNames("us");
    // Bound once, at construction, to the desktop's layout or, when that is null, to the US one.
    // The reference cannot follow a later change, so neither pointer may be reset while the
    // plug-in lives.
    KeyboardLayout& keyboardLayout_ = liveLayout_ ? static_cast<KeyboardLayout&>(*liveLayout_)
                                                  : static_cast<KeyboardLayout&>(*usLayout_);

    /// The layout of the desktop the table names for this session.
    static std::unique_ptr<FollowedKeyboardLayout> desktopLayout() {
        // The session's kind is worked out from the environment. Without a row for it the answer
        // is null, and the US layout takes over.
        const DesktopRow* row = DesktopTable::rowFor(SessionBackend::choose(std::getenv).kind);
        return row ? row->keyboardLayout() : nullptr;
    }
    /// Reads the layout's changes as they arrive, and what was queued while a reply was
    /// awaited before the event loop sleeps.
    std::unique_ptr<QSocketNotifier> followKeyboard() {
        // A negative descriptor means there is nothing to watch; layoutEvents_ is then null and
        // the layout stays as first read.
        if (!liveLayout_ || liveLayout_->eventDescriptor() < 0) return nullptr;
        auto notifier = std::make_unique<QSocketNotifier>(liveLayout_->eventDescriptor(),
                                                          QSocketNotifier::Read);
        // The handlers need a pointer that stays valid after the unique_ptr is moved to the
        // caller. As the context object of both connections, the notifier also ends them when it
        // is destroyed.
        QSocketNotifier* raw = notifier.get();
        QObject::connect(raw, &QSocketNotifier::activated, raw, [this, raw] {
            // After a failed dispatch the descriptor may stay readable, which would wake the event
            // loop again and again, so watching stops for good.
            if (!liveLayout_->dispatch()) raw->setEnabled(false);
        });
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, raw, [this, raw] {
                             // The enabled state doubles as the mark that dispatching still works:
                             // once either handler has failed, this one does nothing more.
                             if (raw->isEnabled() && !liveLayout_->dispatch())
                                 raw->setEnabled(false);
                         });
        return notifier;
    }
    QtDesktop desktop_;
    LinuxBundles bundles_;
    LocalFiles files_;
    QtApplication application_;
    QtRunLoop runLoop_;
    QtAlerts alerts_;
    PaneBell bell_;
    QtWebProbe web_;
    CrashReportFolder crashReports_;
    std::unique_ptr<PaneTranslations> translations_;
    std::unique_ptr<FeedUpdateChecker> updater_;
    std::unique_ptr<QtHelpViewer> help_;
    // Declared below the services, the updater and the help viewer it refers to, so it can never
    // outlive them.
    std::unique_ptr<TBXKivrelPreferencePane> pane_;
    // Not owned: the host's window deletes it.
    PaneForm* form_ = nullptr;
};

}  // namespace
}  // namespace kivrel

// The C linkage gives the function an unmangled name to be looked up by, and the attribute exports
// it even in a build that hides symbols by default. The caller takes over the new object. Its
// members include Qt objects and a connection to the event dispatcher, so the application object
// must exist by then.
extern "C" __attribute__((visibility("default"))) kivrel::PreferencePanePlugin*
kivrel_preference_pane() {
    return new kivrel::KivrelPanePlugin;
}
