#include "apps/agent/AgentProcess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSocketNotifier>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>

#include "agent/HeldNotifications.h"
#include "agent/HeldURLEvents.h"
#include "agent/KivrelDelegate.h"
#include "agent/TBXAXAPIEnabler.h"
#include "agent/TBXKeyHandler.h"
#include "agent/TBXURLHandler.h"
#include "agent/TBXWindowController.h"
#include "base/Constants.h"
#include "base/ModifierMask.h"
#include "base/NotificationCenter.h"
#include "base/PathNames.h"
#include "base/ValueConversions.h"
#include "linux/CrashReportFolder.h"
#include "linux/FilePreferences.h"
#include "linux/LinuxBundles.h"
#include "linux/LinuxProcessList.h"
#include "linux/LocalFiles.h"
#include "linux/SessionBackend.h"
#include "linux/SyslogLog.h"
#include "linux/XdgAutostart.h"
#include "model/CommandTable.h"
#include "model/CrashReportOffer.h"
#include "model/TBXWindowArray.h"
#include "platform/AnySessionInterruption.h"
#include "qt/DBusNotifications.h"
#include "qt/DBusURLEvents.h"
#include "qt/FeedUpdateChecker.h"
#include "qt/LogindInterruptions.h"
#include "qt/PaneTranslations.h"
#include "qt/QtAlerts.h"
#include "qt/QtApplication.h"
#include "qt/QtDesktop.h"
#include "qt/QtRunLoop.h"
#include "qt/QtSavePanels.h"
#include "qt/QtScreenCapture.h"
#include "qt/QtWebProbe.h"
#include "qt/QtWindowKeys.h"
#include "sway/SwayApplications.h"
#include "sway/SwayIpc.h"
#include "sway/SwayKeyboard.h"
#include "sway/SwayWindowList.h"
#include "ui/HUDPalette.h"
#include "ui/OverlayWidget.h"
#include "ui/QtHighlightWindow.h"
#include "ui/QtOverlayDisplay.h"
#include "ui/QtTextMeasurer.h"
#include "ui/QtTutorialWindows.h"
#include "x11/X11Applications.h"
#include "x11/X11Keyboard.h"
#include "x11/X11Screens.h"
#include "x11/X11SessionInterruptions.h"
#include "x11/X11WindowList.h"
#include "x11/XcbConnection.h"

namespace kivrel {

/// The services of the desktop the agent runs on, whichever implements them.
struct DesktopServices {
    WindowList* windowList = nullptr;
    Screens* screens = nullptr;
    KeyboardTaps* keyboard = nullptr;
    KeyboardLayout* keyboardLayout = nullptr;
    Accessibility* accessibility = nullptr;
    Processes* processes = nullptr;
    WindowCapture* windowCapture = nullptr;
    Sound* sound = nullptr;
    /// What the desktop tells of a session taken away (none: the login manager alone).
    SessionInterruptions* interruptions = nullptr;
};

struct AgentProcess::Parts {
    DesktopServices desktopServices;
    bool onSway = false;
    std::unique_ptr<XcbConnection> x;
    // On sway: a connection for requests and one that hears events.
    std::unique_ptr<SwayIpc> sway;
    std::unique_ptr<SwayIpc> swayEvents;
    std::unique_ptr<SwayWindowList> swayWindows;
    std::unique_ptr<SwayKeyboard> swayKeyboard;
    std::unique_ptr<SwayApplications> swayApplications;
    std::unique_ptr<QtWindowKeys> windowKeys;
    std::unique_ptr<QSocketNotifier> swayNotifier;
    std::unique_ptr<SyslogLog> log;
    std::unique_ptr<FilePreferences> preferences;
    std::unique_ptr<X11WindowList> windowList;
    std::unique_ptr<X11Screens> screens;
    std::unique_ptr<X11Keyboard> keyboard;
    std::unique_ptr<X11Applications> applications;
    std::unique_ptr<X11SessionInterruptions> xInterruptions;
    std::unique_ptr<LogindInterruptions> logind;
    AnySessionInterruption interruptions;
    std::unique_ptr<QtRunLoop> runLoop;
    std::unique_ptr<QtAlerts> alerts;
    std::unique_ptr<DBusNotifications> distributed;
    std::unique_ptr<HeldNotifications> heldNotices;
    std::unique_ptr<QtDesktop> desktop;
    std::unique_ptr<LinuxBundles> bundles;
    std::unique_ptr<QtTextMeasurer> text;
    std::unique_ptr<QtOverlayDisplay> display;
    std::unique_ptr<QtWebProbe> web;
    std::unique_ptr<QtSavePanels> savePanels;
    std::unique_ptr<QtScreenCapture> screenCapture;
    std::unique_ptr<LocalFiles> files;
    std::unique_ptr<QtTutorialWindows> tutorial;
    std::unique_ptr<QtHighlightWindow> highlight;
    std::unique_ptr<LinuxProcessList> processList;
    std::unique_ptr<QtApplication> application;
    std::unique_ptr<XdgAutostart> loginItems;
    std::unique_ptr<CrashReportFolder> crashReports;
    std::unique_ptr<FeedUpdateChecker> updater;
    std::unique_ptr<DBusURLEvents> urlEvents;
    std::unique_ptr<HeldURLEvents> heldURLEvents;
    std::unique_ptr<CrashReportOffer> crashReportOffer;
    std::unique_ptr<KivrelDelegate> delegate;
    std::unique_ptr<PaneTranslations> translations;
    bool terminated = false;
    NotificationCenter center;
    TBXWindowArray* windows = nullptr;  // the process's one window list, never destroyed
    std::unique_ptr<TBXKeyHandler> keyHandler;
    std::unique_ptr<TBXWindowController> controller;
    std::unique_ptr<QSocketNotifier> xEvents;
    int lockFile = -1;
};

AgentProcess::AgentProcess() : parts_(std::make_unique<Parts>()) {}

AgentProcess::~AgentProcess() {
    if (!parts_) return;
    terminate();
    parts_->delegate.reset();
    parts_->controller.reset();
    parts_->keyHandler.reset();
    if (parts_->lockFile >= 0) ::close(parts_->lockFile);
}

namespace {

const char kAlreadyRunning[] = "another Kivrel agent already runs in this session";

std::string runtimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime ? std::string(runtime) : "/run/user/" + std::to_string(::getuid());
}

/// One agent per X display of this user: a lock file, held for the agent's life, whether
/// or not there is a bus (a second agent may see another bus or none), and the agent's
/// bus name. The name is only looked at here; it is taken once the agent is ready, so
/// that whoever waits for it knows the agent listens to the keyboard.
bool checkSession(int& lockFile, std::string& error, bool onSway) {
    const char* variable = onSway ? "WAYLAND_DISPLAY" : "DISPLAY";
    std::string display = std::getenv(variable) ? std::getenv(variable) : "";
    if (onSway) display = "wayland-" + display.substr(display.rfind('/') + 1);
    for (char& c : display)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    std::string folder = runtimeFolder();
    if (::access(folder.c_str(), W_OK) != 0) folder = "/tmp";
    const std::string path =
        folder + "/kivrel-agent-" + std::to_string(::getuid()) + "-" + display + ".lock";
    // Not through a link, and only a file of this user's (the folder may be /tmp).
    lockFile = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat st;
    if (lockFile < 0 || ::fstat(lockFile, &st) != 0 || st.st_uid != ::getuid() ||
        !S_ISREG(st.st_mode)) {
        error = "cannot use the lock file " + path + " that keeps one agent per session";
        return false;
    }
    if (::flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
        error = std::string(kAlreadyRunning) + " (" + path + " is locked)";
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()->isServiceRegistered(TBXKVAgentID)) {
        error = kAlreadyRunning;
        return false;
    }
    return true;
}

}  // namespace

void AgentProcess::avoidBusAutolaunch() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    const std::string userBus = "unix:path=" + runtimeFolder() + "/bus";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", userBus.c_str(), 1);
}

void AgentProcess::terminate() {
    Parts& p = *parts_;
    if (p.terminated || !p.delegate) return;
    p.terminated = true;
    p.delegate->applicationWillTerminate();
    p.distributed->flush();
}

bool AgentProcess::agentIsRunning() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(TBXKVAgentID);
}

bool AgentProcess::openDesktop(std::string& error, int& exitCode) {
    Parts& p = *parts_;
    p.onSway = SessionBackend::choose(std::getenv).kind == SessionBackend::Kind::kSway;
    if (p.onSway) {
        p.sway = SwayIpc::open(SwayIpc::socketPath(), error);
        if (p.sway) p.swayEvents = SwayIpc::open(SwayIpc::socketPath(), error);
        if (p.swayEvents && !p.swayEvents->subscribe({"binding", "shutdown", "workspace"}))
            error = "sway did not let the agent hear its key bindings";
        else if (p.swayEvents)
            return true;
    } else {
        p.x = XcbConnection::open(error);
        if (p.x) return true;
    }
    exitCode = 2;
    return false;
}

void AgentProcess::makeX11Services() {
    Parts& p = *parts_;
    // Platform failures are told while "Debug" is on, as the agent's own lines are.
    p.x->setLog([this](const std::string& line) { debugLog(line); });
    // What a selection reads several times is asked once a turn of the event loop.
    p.x->keepAnswersForATurn();
    p.windowList = std::make_unique<X11WindowList>(*p.x);
    p.screens = std::make_unique<X11Screens>(*p.x);
    p.keyboard = std::make_unique<X11Keyboard>(*p.x);
    p.applications = std::make_unique<X11Applications>(*p.x, *p.windowList);
    p.xInterruptions = std::make_unique<X11SessionInterruptions>(*p.x);
    p.desktopServices = {p.windowList.get(),   p.screens.get(),      p.keyboard.get(),
                         p.keyboard.get(),     p.applications.get(), p.applications.get(),
                         p.applications.get(), p.applications.get(), p.xInterruptions.get()};
}

void AgentProcess::makeSwayServices() {
    Parts& p = *parts_;
    p.sway->setLog([this](const std::string& line) { debugLog(line); });
    p.swayEvents->setLog([this](const std::string& line) { debugLog(line); });
    // The overlay is a window of the agent's on sway; it takes no part in a selection.
    const std::int32_t self = static_cast<std::int32_t>(::getpid());
    p.swayWindows = std::make_unique<SwayWindowList>(*p.sway, [self](const WindowInfo& w) {
        return w.ownerPID == self && w.title == OverlayWidget::kTitle;
    });
    // What a selection reads several times is asked once a turn of the event loop.
    p.swayWindows->keepAnswersForATurn();
    p.swayKeyboard = std::make_unique<SwayKeyboard>(*p.sway);
    p.swayApplications = std::make_unique<SwayApplications>(*p.sway, *p.swayWindows);
    p.desktopServices = {p.swayWindows.get(),      p.swayWindows.get(),
                         p.swayKeyboard.get(),     p.swayKeyboard.get(),
                         p.swayApplications.get(), p.swayApplications.get(),
                         p.swayApplications.get(), p.swayApplications.get()};
}

void AgentProcess::debugLog(const std::string& line) {
    if (parts_->preferences->getBoolean(TBXShouldDebug, TBXKVAppID))
        parts_->log->log("Kivrel agent:" + line);
}

bool AgentProcess::start(std::string& error, int& exitCode, const std::string& url) {
    Parts& p = *parts_;
    if (!openDesktop(error, exitCode)) return false;
    if (!checkSession(p.lockFile, error, p.onSway)) {
        exitCode = 3;
        return false;
    }
    const bool logToStderr = std::getenv("KIVREL_LOG_STDERR") != nullptr;
    p.log = std::make_unique<SyslogLog>("KivrelAgent", logToStderr);
    // A settings file moved aside is told once, to syslog and standard error, whatever
    // "Debug" says: the user's settings are gone until the file is mended.
    p.preferences = std::make_unique<FilePreferences>(
        std::string(), [this, logToStderr](const std::string& problem) {
            parts_->log->log("Kivrel agent: " + problem);
            if (!logToStderr) std::cerr << "KivrelAgent: " << problem << "\n";
        });
    if (p.onSway)
        makeSwayServices();
    else
        makeX11Services();
    const DesktopServices& d = p.desktopServices;
    // The session locking and the machine going to sleep, from the login manager.
    const char* sessionId = std::getenv("XDG_SESSION_ID");
    p.logind = std::make_unique<LogindInterruptions>(QDBusConnection::systemBus(),
                                                     QString::fromUtf8(sessionId ? sessionId : ""));
    if (p.logind->session().isEmpty()) debugLog("    no login session known: no Lock signal heard");
    p.interruptions.add(*p.logind);
    if (d.interruptions) p.interruptions.add(*d.interruptions);
    p.runLoop = std::make_unique<QtRunLoop>();
    p.alerts = std::make_unique<QtAlerts>();
    p.distributed = std::make_unique<DBusNotifications>();
    // The logic hears notices and addresses only outside alerts and save panels.
    p.heldNotices = std::make_unique<HeldNotifications>(*p.distributed, *p.runLoop);
    p.desktop = std::make_unique<QtDesktop>();
    p.bundles = std::make_unique<LinuxBundles>();
    p.text = std::make_unique<QtTextMeasurer>();
    p.web = std::make_unique<QtWebProbe>();
    p.savePanels = std::make_unique<QtSavePanels>();
    p.screenCapture = std::make_unique<QtScreenCapture>();
    p.files = std::make_unique<LocalFiles>();
    // The tutorial's windows belong to the application "Kivrel" in the window list.
    p.tutorial = std::make_unique<QtTutorialWindows>(
        [this](std::uint32_t window) {
            if (parts_->x) parts_->x->setWindowClass(window, "kivrel", "Kivrel");
        },
        [this](std::uint32_t window) {
            if (parts_->applications) parts_->applications->activate(window);
        },
        [this] { return HUDPalette::paletteFor(parts_->controller->theme()); });
    p.display = std::make_unique<QtOverlayDisplay>(
        *d.screens, [this] { return !parts_->x || parts_->x->hasCompositingManager(); });
    if (p.onSway) p.display->coverScreen();

    AgentServices services{*d.windowList,     *d.screens, *p.preferences,   *d.keyboard,
                           *d.keyboardLayout, *p.runLoop, *d.accessibility, *d.processes,
                           *d.windowCapture,  *d.sound,   *p.alerts,        *p.heldNotices,
                           *p.desktop,        *p.bundles, *p.log,           *p.text,
                           *p.desktop,        *p.display, *p.web,           *p.savePanels,
                           *p.screenCapture,  *p.files,   *p.tutorial,      p.interruptions};
    p.application = std::make_unique<QtApplication>();
    p.loginItems = std::make_unique<XdgAutostart>();
    p.crashReports = std::make_unique<CrashReportFolder>();
    p.crashReports->installHandler(std::string(KIVREL_VERSION) + " (build " +
                                   std::to_string(KIVREL_BUILD) + ")");
    const WindowServices windowServices = services.windowServices();
    p.windows = TBXWindowArray::sharedTBXWindowArray(&windowServices);
    p.keyHandler = std::make_unique<TBXKeyHandler>(*d.keyboard, *p.runLoop, p.center);
    p.controller =
        std::make_unique<TBXWindowController>(services, *p.windows, *p.keyHandler, p.center);
    p.controller->awakeFromNib();
    // The panel's font measured once now: the font database loads at start (about 2 MB
    // that the first selection would load anyway) instead of during the first selection,
    // which took 24 ms instead of 7.
    p.text->measure("Kivrel", 13);
    shortenReminderWait();
    startApplication();
    if (p.onSway)
        listenToSway();
    else
        listenToX11();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && !bus.registerService(TBXKVAgentID)) {
        error = kAlreadyRunning;
        exitCode = 3;
        return false;
    }
    p.delegate->applicationDidFinishLaunching();
    if (!url.empty()) p.urlEvents->deliver(url);
    if (!p.controller->isRunningFromPrefPane() &&
        p.preferences->getBoolean(TBXShouldDebug, TBXKVAppID))
        p.log->log("Kivrel agent: not installed inside a preference pane (" +
                   p.controller->pathToPrefPane() + "); it will not activate");
    return true;
}

void AgentProcess::listenToX11() {
    Parts& p = *parts_;
    p.keyboard->setGrabbedKeys(p.keyHandler->downKeys());
    p.keyboard->setServiced([this] { return !parts_->runLoop->inModalMode(); });
    // X events arrive on the connection's socket; events read while waiting for a reply
    // wait in xcb's queue, which the short poll empties.
    p.xEvents = std::make_unique<QSocketNotifier>(p.x->fd(), QSocketNotifier::Read);
    QObject::connect(p.xEvents.get(), &QSocketNotifier::activated, [this] {
        parts_->x->dispatchPending();
        if (parts_->x->lost()) {
            // The X server went away: the session is over for the agent.
            parts_->xEvents->setEnabled(false);
            parts_->application->terminate();
        }
    });
    // Before the loop sleeps, hand out what xcb queued while a reply was awaited (no
    // socket activity would announce those), make the key grabs follow the key list
    // and send what is buffered: nothing wakes the agent but an event.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [this] {
                         if (parts_->x->lost()) return;
                         parts_->x->newTurn();
                         parts_->x->dispatchPending();
                         parts_->keyboard->refreshGrabs();
                         parts_->x->flush();
                     });
    p.x->flush();
}

void AgentProcess::listenToSway() {
    Parts& p = *parts_;
    SwayKeyboard& keyboard = *p.swayKeyboard;
    keyboard.setGrabbedKeys(p.keyHandler->downKeys());
    keyboard.setServiced([this] { return !parts_->runLoop->inModalMode(); });
    keyboard.setActivationFlags(
        [this] { return hKeyModsToCGEventParams(parts_->controller->modifierKeyMask()); });
    keyboard.refreshBindings();
    addOverlayRule();
    // While a window of the agent's has the focus (the overlay, during a selection),
    // its keys and the modifiers' release come from Qt.
    p.windowKeys = std::make_unique<QtWindowKeys>(
        [&keyboard](const KeyEvent& e, bool modifier, std::uint32_t flag) {
            keyboard.windowKey(e, modifier, flag);
        },
        [&keyboard](bool focused, std::uint32_t flags) { keyboard.windowFocus(focused, flags); });
    p.swayNotifier = std::make_unique<QSocketNotifier>(p.swayEvents->fd(), QSocketNotifier::Read);
    QObject::connect(p.swayNotifier.get(), &QSocketNotifier::activated, [this] {
        Parts& q = *parts_;
        for (const SwayIpc::Message& m : q.swayEvents->readEvents()) {
            if (m.type == SwayIpc::kBindingEvent) q.swayKeyboard->bindingEvent(m.payload);
            if (m.type == SwayIpc::kShutdownEvent) endWithSway();
            // A reloaded configuration drops what the agent added at run time.
            if (m.type == SwayIpc::kWorkspaceEvent && m.payload.value("change", "") == "reload") {
                q.swayKeyboard->bindingsDropped();
                addOverlayRule();
            }
        }
        // Sway went away: the session is over for the agent.
        if (q.swayEvents->lost()) endWithSway();
    });
    // Changed keys or modifiers in the settings install the bindings again.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [this] {
                         parts_->swayWindows->newTurn();
                         if (!parts_->sway->lost()) parts_->swayKeyboard->refreshBindings();
                     });
}

void AgentProcess::addOverlayRule() {
    // The overlay covers the screen it shows on, above every window, and never tiles;
    // its app id is the agent's bus name (main sets it). It goes to the layout's origin,
    // not the workspace's: a bar or panel at the top moves the workspace down.
    // (The rule's commands are quoted: unquoted, all but the first would run at once.)
    parts_->sway->runCommand(
        std::string("for_window [app_id=\"^") + TBXKVAgentID + "$\" title=\"^" +
        OverlayWidget::kTitle +
        "$\"] \"floating enable, border none, sticky enable, move absolute position 0 0\"");
}

void AgentProcess::endWithSway() {
    // The agent's windows and its Wayland connection go with sway, and Qt ends a process
    // whose connection broke at once, with code 1: the agent says now that it terminates
    // and ends before that can happen.
    parts_->swayNotifier->setEnabled(false);
    terminate();
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(0);
}

void AgentProcess::shortenReminderWait() {
    const char* after = std::getenv("KIVREL_REMINDER_AFTER");
    if (!after) return;
    char* end = nullptr;
    const double seconds = std::strtod(after, &end);
    if (end == after || *end != '\0' || !(seconds > 0)) {
        parts_->log->log("Kivrel agent: KIVREL_REMINDER_AFTER is no number of seconds: " +
                         std::string(after));
        return;
    }
    parts_->keyHandler->setNotificationDelay(seconds);
    parts_->keyHandler->setHeartbeatInterval(
        std::min(seconds / 2, TBXKeyHandler::kHeartbeatInterval));
}

void AgentProcess::startApplication() {
    Parts& p = *parts_;
    TBXWindowController& controller = *p.controller;
    auto alert = [&controller](const std::string& message, const std::string& information,
                               const std::string& button, const std::string& alternate) {
        return controller.displayAlert(message, information, button, alternate);
    };
    const std::string pane = PathNames::removeLastComponents(p.bundles->mainBundlePath(), 3);
    p.translations = std::make_unique<PaneTranslations>(pane);
    auto localize = [this](const std::string& text) {
        return parts_->translations->translate(text);
    };
    controller.setLocalizer(localize);
    const Value::Dictionary paneInfo = p.bundles->infoDictionary(pane);
    auto text = [&](const char* key) { return ValueConversions::stringFor(paneInfo, key); };
    p.updater = std::make_unique<FeedUpdateChecker>(
        text(FeedUpdateChecker::kFeedKey), intValueOfString(text("CFBundleVersion")), alert,
        [this](const std::string& page) { parts_->desktop->openURL(page); });
    p.urlEvents =
        std::make_unique<DBusURLEvents>(QCoreApplication::applicationFilePath().toStdString());
    p.heldURLEvents = std::make_unique<HeldURLEvents>(*p.urlEvents, *p.runLoop);
    p.crashReportOffer =
        std::make_unique<CrashReportOffer>(*p.crashReports, *p.preferences, *p.desktop, alert);
    const DesktopServices& desktop = p.desktopServices;
    DelegateServices d{*p.preferences,         *p.heldNotices, *p.bundles,
                       *p.loginItems,          *p.application, *p.updater,
                       *desktop.accessibility, *p.log};
    KivrelDelegate::Hooks hooks;
    hooks.checkForCrashReports = [this] { parts_->crashReportOffer->check(); };
    hooks.createURLHandler = [this, alert, localize] {
        Parts& q = *parts_;
        TBXURLHandler::Services u{
            *q.preferences, *q.heldNotices,   *q.desktop, *q.desktopServices.processes,
            *q.bundles,     *q.heldURLEvents, *q.updater, *q.log};
        TBXURLHandler::sharedTBXURLHandler(
            &u,
            [alert](const std::string& m, const std::string& i, const std::string& b) {
                return alert(m, i, b, {});
            },
            localize);
    };
    // Access to other programs' windows needs no permission on X11 or sway, so the guide is not
    // expected to start; it is there for a platform service that says otherwise.
    p.highlight = std::make_unique<QtHighlightWindow>(*desktop.screens);
    p.processList = std::make_unique<LinuxProcessList>();
    TBXAXAPIEnabler::Services g{*desktop.accessibility,
                                *desktop.processes,
                                *p.processList,
                                *p.desktop,
                                *p.bundles,
                                *p.preferences,
                                *p.heldNotices,
                                *desktop.windowList,
                                *desktop.screens,
                                *p.runLoop,
                                *p.application,
                                *p.files,
                                *p.log};
    TBXAXAPIEnabler* guide = TBXAXAPIEnabler::sharedTBXAXAPIEnabler(&g, p.highlight.get(), alert,
                                                                    localize, KIVREL_SYSTEM_PANE);
    controller.setAccessibilityGuide([guide] { guide->enableAPI(); });
    hooks.enableAccessibilityGuide = [guide] { guide->enableAPI(); };
    p.delegate = std::make_unique<KivrelDelegate>(d, hooks);
    p.delegate->init();
}

}  // namespace kivrel
