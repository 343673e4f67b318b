#pragma once

#include <memory>
#include <string>

#include "platform/DesktopSession.h"

namespace kivrel {

class OverlayDisplay;

/// The running agent on a desktop of the table of desktops: opens its session on the
/// desktop, makes sure it is the only agent of the session, builds the real platform
/// services and the agent's logic on them, and runs until it is ended.
class AgentProcess {
public:
    AgentProcess();
    ~AgentProcess();

    /// Sets everything up; on failure answers false with the reason and an exit code.
    /// A URL given is handled once the agent runs.
    bool start(std::string& error, int& exitCode, const std::string& url = {});
    /// After the event loop has ended, however it was asked to: tells the delegate that
    /// the application terminates ("Kivrel Agent Is Terminating") and waits until the
    /// notice has left. Runs once, also from the exit of a process ended by Qt.
    void terminate();

    /// Without a session bus address, the bus libraries would start a bus of their own
    /// (X11 autolaunch), which nobody else can find; the agent uses the user's bus at
    /// its standard place instead, or none. Called before the bus is first used.
    static void avoidBusAutolaunch();
    /// Whether an agent holds its name on the session bus.
    static bool agentIsRunning();

private:
    /// Opens the session on the desktop the table names for this session.
    bool openDesktop(std::string& error, int& exitCode);
    /// The overlay's display: handed over to the desktop where it draws the overlay, else
    /// a window of the agent's over the selected window or covering its output.
    std::unique_ptr<OverlayDisplay> overlayDisplay();
    /// Connects the desktop to the logic, and its events to the event loop.
    void listenToDesktop();
    /// Ends the agent when its desktop's events say the desktop ended.
    void follow(DesktopSession::State state);
    /// A line for the system log while "Debug" is on.
    void debugLog(const std::string& line);
    void startApplication();
    /// KIVREL_REMINDER_AFTER=SECONDS: the reminder comes after that long without a
    /// selection instead of 2½ hours, for tests and for trying it out.
    void shortenReminderWait();
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace kivrel
