#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kivrel {

/// Opening files and addresses with the desktop's handlers.
class Workspace {
public:
    virtual ~Workspace() = default;
    /// Opens a file or bundle (a preference pane opens in the settings host).
    virtual bool openFile(const std::string& path) = 0;
    virtual bool openURL(const std::string& url) = 0;
    /// Whether an application with that bundle identifier runs in this session.
    virtual bool isApplicationRunning(const std::string& bundleIdentifier) = 0;
    /// Starts the application bundle in the background without bringing it forward;
    /// its process number, or nothing when it cannot be started.
    virtual std::optional<std::int32_t> launchApplication(const std::string& bundlePath) = 0;
};

}  // namespace kivrel
