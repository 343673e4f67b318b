// KivrelAgent: the keyboard window switcher's agent for the user's X11 session.
#include <strings.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "apps/agent/AgentProcess.h"
#include "base/Constants.h"
#include "desktops/DesktopTable.h"
#include "qt/DBusURLEvents.h"
#include "ui/FontSelection.h"

namespace {

const char kUsage[] =
    "usage: KivrelAgent [--help] [--version] [kivrel:COMMAND]\n"
    "\n"
    "Runs Kivrel for this X11 or sway session. Hold Ctrl+Alt to outline the frontmost window,\n"
    "move the selection with the arrow keys (/ walks down a pile of windows), and let go\n"
    "to bring the selection to the front. Escape returns to where you started.\n"
    "Settings are edited with kivrel-defaults (domain org.kivrel.Kivrel).\n"
    "Diagnostic lines go to syslog while the setting \"Debug\" is on.\n"
    "Given a kivrel: address (kivrel://hide-hud, kivrel://displayPrefTab/TAB, ...), it\n"
    "hands it to the running agent and exits, or starts the agent and handles it.\n"
    "On sway it works through sway's IPC (SWAYSOCK); on GNOME (Wayland) through Kivrel's\n"
    "Shell extension (gnome-extensions enable kivrel@kivrel.org), and on KDE Plasma (Wayland)\n"
    "through a KWin script of its own that it loads itself; on both the selection starts at\n"
    "the first arrow key pressed with the modifiers held. On another Wayland desktop it says\n"
    "that it cannot work there and exits with code 4 (KIVREL_BACKEND=x11 starts it on\n"
    "XWayland anyway; KIVREL_BACKEND=sway, gnome or kwin asks for those).\n";

kivrel::AgentProcess* runningAgent = nullptr;

/// Qt ends the process with exit() when the X connection breaks: the agent still says
/// that it terminates.
void terminateAtExit() {
    if (runningAgent) runningAgent->terminate();
}

/// Schemes are case-insensitive: "Kivrel://beep" is an address of ours too.
bool isKivrelURL(const char* argument) {
    return ::strncasecmp(argument, "kivrel:", 7) == 0;
}

/// Waits (at most ten seconds) until an agent owns its bus name: one that is still
/// starting holds the session's lock before it takes the name.
bool waitForRunningAgent() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusServiceWatcher watcher(QString::fromLatin1(kivrel::TBXKVAgentID), bus,
                                QDBusServiceWatcher::WatchForRegistration);
    QEventLoop wait;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &wait, &QEventLoop::quit);
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    if (!kivrel::AgentProcess::agentIsRunning()) wait.exec();
    return kivrel::AgentProcess::agentIsRunning();
}

/// Hands the address to the running agent; the exit code.
int handOver(const std::string& url) {
    std::string error;
    if (kivrel::DBusURLEvents::sendToRunningAgent(kivrel::TBXKVAgentID, url, error)) return 0;
    std::cerr << "KivrelAgent: the running agent did not take the address: " << error << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string url;
    for (int i = 1; i < argc; ++i) {
        if (isKivrelURL(argv[i]) && url.empty()) {
            url = argv[i];
            continue;
        }
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::cout << kUsage;
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::cout << "KivrelAgent " << KIVREL_VERSION << " (build " << KIVREL_BUILD << ")\n";
            return 0;
        }
        std::cerr << "KivrelAgent: unknown argument \"" << argv[i] << "\"\n" << kUsage;
        return 2;
    }
    const kivrel::SessionBackend backend = kivrel::SessionBackend::choose(std::getenv);
    const kivrel::DesktopRow* desktop = kivrel::DesktopTable::rowFor(backend.kind);
    if (!desktop) {
        std::cerr << "KivrelAgent: " << backend.message() << "\n";
        return kivrel::DesktopTable::exitCodeWithout(backend.kind);
    }
    // Qt aborts when its display cannot be reached: find out first, and say so.
    std::string unreachable;
    if (!desktop->reachable(unreachable)) {
        std::cerr << "KivrelAgent: " << unreachable << "\n";
        return 2;
    }
    kivrel::AgentProcess::avoidBusAutolaunch();
    // The agent draws on the desktop it works with, whatever the session prefers for Qt
    // programs; on Wayland its windows carry the agent's app id.
    setenv("QT_QPA_PLATFORM", desktop->qtPlatform, 1);
    // The agent runs all day: Qt sees the faces it draws with, not every style installed.
    const kivrel::FontSelection::Result fonts = kivrel::FontSelection::apply();
    if (!fonts.ok()) std::cerr << "KivrelAgent: every installed font kept: " << fonts.error << "\n";
    QApplication application(argc, argv);
    if (desktop->wayland)
        QGuiApplication::setDesktopFileName(QString::fromLatin1(kivrel::TBXKVAgentID));
    application.setQuitOnLastWindowClosed(false);
    // Qt's helper threads (image and icon loading) end as soon as they are idle, not
    // half a minute later, when ending would wake an agent that is at rest.
    QThreadPool::globalInstance()->setExpiryTimeout(0);
    // An agent that runs takes the address; without one, this process becomes it.
    if (!url.empty() && kivrel::AgentProcess::agentIsRunning()) return handOver(url);
    kivrel::AgentProcess agent;
    std::string error;
    int exitCode = 1;
    if (!agent.start(error, exitCode, url)) {
        // Another agent is starting: it takes the address once it listens.
        if (exitCode == 3 && !url.empty() && waitForRunningAgent()) return handOver(url);
        std::cerr << "KivrelAgent: " << error << "\n";
        return exitCode;
    }
    runningAgent = &agent;
    std::atexit(terminateAtExit);
    const int result = application.exec();
    agent.terminate();
    runningAgent = nullptr;
    return result;
}
