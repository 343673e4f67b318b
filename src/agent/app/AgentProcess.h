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

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace kivrel
