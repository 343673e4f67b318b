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
#include "base/VirtualKeyCode.h"
#include "desktops/DesktopTable.h"
#include "linux/CanberraSound.h"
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
#include "ui/DrawnOverlayDisplay.h"
#include "ui/HUDPalette.h"
#include "ui/QtHighlightWindow.h"
#include "ui/QtOverlayDisplay.h"
#include "ui/QtTextMeasurer.h"
#include "ui/QtTutorialWindows.h"

namespace kivrel {

struct AgentProcess::Parts {
    const DesktopRow* desktopRow = nullptr;
    std::unique_ptr<DesktopSession> session;
    std::unique_ptr<QtWindowKeys> windowKeys;
    std::vector<std::unique_ptr<QSocketNotifier>> desktopEvents;
    std::unique_ptr<SyslogLog> log;
    std::unique_ptr<FilePreferences> preferences;
    std::unique_ptr<LogindInterruptions> logind;
    AnySessionInterruption interruptions;
    std::unique_ptr<QtRunLoop> runLoop;
    std::unique_ptr<QtAlerts> alerts;
    std::unique_ptr<DBusNotifications> distributed;
    std::unique_ptr<HeldNotifications> heldNotices;
    std::unique_ptr<QtDesktop> desktop;
    std::unique_ptr<LinuxBundles> bundles;
    std::unique_ptr<QtTextMeasurer> text;
    std::unique_ptr<OverlayDisplay> display;
    std::unique_ptr<QtWebProbe> web;
    std::unique_ptr<QtSavePanels> savePanels;
    std::unique_ptr<QtScreenCapture> screenCapture;
    /// Takes lines from other threads to this one; calls still queued go with it.
    QObject otherThreadLines;
    std::unique_ptr<CanberraSound> themeSound;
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
    int lockFile = -1;
    /// The desktop ended; its events are no longer read.
    bool desktopGone = false;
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
bool checkSession(int& lockFile, std::string& error, bool wayland) {
    const char* variable = wayland ? "WAYLAND_DISPLAY" : "DISPLAY";
    std::string display = std::getenv(variable) ? std::getenv(variable) : "";
    if (wayland) display = "wayland-" + display.substr(display.rfind('/') + 1);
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
    // What the agent added to the desktop goes with it (sway's bindings, say), unless the
    // desktop itself is gone or going.
    if (!p.desktopGone) p.session->end();
}

bool AgentProcess::agentIsRunning() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(TBXKVAgentID);
}

bool AgentProcess::openDesktop(std::string& error, int& exitCode) {
    Parts& p = *parts_;
    const SessionBackend backend = SessionBackend::choose(std::getenv);
    p.desktopRow = DesktopTable::rowFor(backend.kind);
    if (!p.desktopRow) {
        error = backend.message();
        exitCode = DesktopTable::exitCodeWithout(backend.kind);
        return false;
    }
    // Platform failures are told while "Debug" is on, as the agent's own lines are.
    p.session = p.desktopRow->open(error, [this](const std::string& line) { debugLog(line); });
    if (p.session) return true;
    exitCode = 2;
    return false;
}

void AgentProcess::debugLog(const std::string& line) {
    // Lines before the settings and the log exist (opening the desktop) go nowhere.
    if (!parts_->preferences || !parts_->log) return;
    if (parts_->preferences->getBoolean(TBXShouldDebug, TBXKVAppID))
        parts_->log->log("Kivrel agent:" + line);
}

bool AgentProcess::start(std::string& error, int& exitCode, const std::string& url) {
    Parts& p = *parts_;
    if (!openDesktop(error, exitCode)) return false;
    if (!checkSession(p.lockFile, error, p.desktopRow->wayland)) {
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
    const DesktopServices& d = p.session->services();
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
    // Where the desktop has no bell, the sound theme's. Its failures come from its own
    // thread and are told on this one.
    if (!d.sound)
        p.themeSound = std::make_unique<CanberraSound>([this](const std::string& line) {
            QMetaObject::invokeMethod(
                &parts_->otherThreadLines, [this, line] { debugLog(line); }, Qt::QueuedConnection);
        });
    Sound& sound = d.sound ? *d.sound : *p.themeSound;
    ScreenCapture& screenCapture = d.screenCapture ? *d.screenCapture : *p.screenCapture;
    p.files = std::make_unique<LocalFiles>();
    // The tutorial's windows belong to the application "Kivrel" in the window list.
    DesktopSession& session = *p.session;
    p.tutorial = std::make_unique<QtTutorialWindows>(
        [&session](std::uint32_t window, const std::string& title) {
            session.nameOwnWindow(window, title);
        },
        [&session](std::uint32_t window, const std::string& title) {
            session.bringOwnWindowForward(window, title);
        },
        [this] { return HUDPalette::paletteFor(parts_->controller->theme()); },
        [&session](std::uint32_t window, const std::string& title, const Rect& frame) {
            return session.placeOwnWindow(window, title, frame);
        });
    p.display = overlayDisplay();

    AgentServices services{*d.windowList,     *d.screens, *p.preferences,   *d.keyboard,
                           *d.keyboardLayout, *p.runLoop, *d.accessibility, *d.processes,
                           *d.windowCapture,  sound,      *p.alerts,        *p.heldNotices,
                           *p.desktop,        *p.bundles, *p.log,           *p.text,
                           *p.desktop,        *p.display, *p.web,           *p.savePanels,
                           screenCapture,     *p.files,   *p.tutorial,      p.interruptions};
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
    listenToDesktop();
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

std::unique_ptr<OverlayDisplay> AgentProcess::overlayDisplay() {
    DesktopSession& session = *parts_->session;
    const DesktopServices& d = session.services();
    using Placement = DesktopSession::OverlayPlacement;
    if (session.overlayPlacement() == Placement::kDrawnByDesktop && session.drawnOverlay())
        return std::make_unique<DrawnOverlayDisplay>(*session.drawnOverlay(), *d.screens);
    auto display = std::make_unique<QtOverlayDisplay>(
        *d.screens, [&session] { return session.overlayTranslucent(); });
    if (session.overlayPlacement() == Placement::kOnOutputSurfaces && d.overlaySurfaces)
        display->drawOn(*d.overlaySurfaces);
    else if (session.overlayPlacement() == Placement::kCoveringOutput)
        display->coverScreen([&session](const Rect& screen) { session.placeOverlay(screen); });
    return display;
}

void AgentProcess::listenToDesktop() {
    Parts& p = *parts_;
    DesktopSession& session = *p.session;
    session.connect(
        {p.keyHandler->downKeys(), [this] { return !parts_->runLoop->inModalMode(); },
         [this] { return hKeyModsToCGEventParams(parts_->controller->modifierKeyMask()); },
         [this] { return !parts_->controller->settings().hotKeyToActivate; },
         [this] {
             // The command keys are in the command table's order.
             const auto& keys = *parts_->keyHandler->downKeys();
             const auto cancel = static_cast<std::size_t>(Command::Cancel);
             return cancel < keys.size() ? keys[cancel] : std::int32_t{vk::Escape};
         }});
    // Keys typed into the agent's own windows (the overlay, where it takes the keyboard)
    // and their focus.
    p.windowKeys = std::make_unique<QtWindowKeys>(
        [&session](const KeyEvent& e, bool modifier, std::uint32_t flag) {
            session.ownWindowKey(e, modifier, flag);
        },
        [&session](bool focused, std::uint32_t flags) { session.ownWindowFocus(focused, flags); });
    for (int fd : session.eventDescriptors()) {
        auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QSocketNotifier* raw = notifier.get();
        QObject::connect(raw, &QSocketNotifier::activated,
                         [this] { follow(parts_->session->dispatch()); });
        p.desktopEvents.push_back(std::move(notifier));
    }
    // Before the loop sleeps: what the desktop queued meanwhile, and what changed in the
    // settings (keys, modifiers) reaches it. Nothing wakes the agent but an event.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [this] {
                         if (!parts_->desktopGone) follow(parts_->session->beforeSleep());
                     });
}

void AgentProcess::follow(DesktopSession::State state) {
    Parts& p = *parts_;
    if (state == DesktopSession::State::kRunning || p.desktopGone) return;
    p.desktopGone = true;
    for (auto& notifier : p.desktopEvents) notifier->setEnabled(false);
    if (state == DesktopSession::State::kEnded) {
        // The desktop went away: the session is over for the agent.
        p.application->terminate();
        return;
    }
    // The agent's windows and its display connection go with the desktop, and Qt ends a
    // process whose connection broke at once, with code 1: the agent says now that it
    // terminates and ends before that can happen.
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
    const DesktopServices& desktop = p.session->services();
    DelegateServices d{*p.preferences,         *p.heldNotices, *p.bundles,
                       *p.loginItems,          *p.application, *p.updater,
                       *desktop.accessibility, *p.log};
    KivrelDelegate::Hooks hooks;
    hooks.checkForCrashReports = [this] { parts_->crashReportOffer->check(); };
    hooks.createURLHandler = [this, alert, localize] {
        Parts& q = *parts_;
        TBXURLHandler::Services u{
            *q.preferences, *q.heldNotices,   *q.desktop, *q.session->services().processes,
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
