#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/PlatformImage.h"

namespace kivrel {

/// The running applications.
class Processes {
public:
    virtual ~Processes() = default;

    /// Whether a process with that identifier runs.
    virtual bool exists(std::int32_t pid) = 0;

    /// Makes the application the active one, bringing all its windows forward, or only
    /// its frontmost window.
    virtual bool setFrontProcess(std::int32_t pid, bool frontWindowOnly) = 0;

    /// The icon of the application's file, or the generic application icon when its file
    /// has none; nothing when the process or its file cannot be found.
    virtual std::shared_ptr<const PlatformImage> applicationIcon(std::int32_t pid) = 0;

    /// Makes the agent itself the active application (before it shows an alert).
    virtual void activateAgent() = 0;
    /// Hides the agent's own windows.
    virtual void hideAgent() = 0;

    /// The bundle identifier of the active application; nothing when no application is
    /// active or it has none.
    virtual std::optional<std::string> frontmostBundleIdentifier() = 0;
};

}  // namespace kivrel
