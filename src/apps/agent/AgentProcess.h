#pragma once

#include <memory>
#include <string>

namespace kivrel {

/// The running agent on an X11 session: connects to the display, makes sure it is the
/// only agent of the session, builds the real platform services and the agent's logic
/// on them, and runs until it is ended.
class AgentProcess {
public:
    AgentProcess();
    ~AgentProcess();

    /// Sets everything up; on failure answers false with the reason and an exit code.
    bool start(std::string& error, int& exitCode);

    /// Without a session bus address, the bus libraries would start a bus of their own
    /// (X11 autolaunch), which nobody else can find; the agent uses the user's bus at
    /// its standard place instead, or none. Called before the bus is first used.
    static void avoidBusAutolaunch();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace kivrel
