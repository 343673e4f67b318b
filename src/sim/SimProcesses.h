/*
 * Implements two platform interfaces in one object, so that users of either see the same desktop.
 * The desktop is held by reference and must outlive this object. The two calls about the agent are
 * only counted and leave the desktop as it is.
 */
#pragma once

#include "platform/ProcessList.h"
#include "platform/Processes.h"
#include "sim/SimDesktop.h"

namespace kivrel {

/// The simulated desktop's applications, as the process service sees them.
class SimProcesses : public Processes, public ProcessList {
public:
    explicit SimProcesses(SimDesktop& desktop) : desktop_(desktop) {}
    void setTrace(SimTrace* trace) { trace_ = trace; }

    bool exists(std::int32_t pid) override;
    bool setFrontProcess(std::int32_t pid, bool frontWindowOnly) override;
    std::shared_ptr<const PlatformImage> applicationIcon(std::int32_t pid) override;
    // The active application does not change, so frontmostBundleIdentifier answers as before.
    void activateAgent() override { ++agentActivations_; }
    void hideAgent() override { ++agentHidden_; }
    std::optional<std::string> frontmostBundleIdentifier() override;
    std::optional<std::int32_t> processWithBundleIdentifier(
        const std::string& bundleIdentifier) override;
    /// The application stops running and its windows close.
    bool killProcess(std::int32_t pid) override;

    int agentActivations() const { return agentActivations_; }
    int agentHidden() const { return agentHidden_; }

private:
    SimDesktop& desktop_;
    // Not owned and optional: while null, killProcess works without writing a line.
    SimTrace* trace_ = nullptr;
    int agentActivations_ = 0;
    int agentHidden_ = 0;
};

}  // namespace kivrel
