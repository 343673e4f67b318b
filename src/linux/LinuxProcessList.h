#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ProcessList.h"

namespace kivrel {

/// Running processes by the bundles that hold their programs: a program inside
/// NAME.app/Contents/MacOS/ (or a pane's) belongs to the application whose
/// Contents/Info.plist names its "CFBundleIdentifier".
class LinuxProcessList : public ProcessList {
public:
    /// The bundle identifier of the process's program; nothing when the process is gone
    /// or its program lies in no bundle.
    static std::optional<std::string> bundleIdentifierOfProcess(std::int32_t pid);
    /// The running process with the lowest number whose program has that identifier,
    /// among the user's processes on this session's display.
    std::optional<std::int32_t> processWithBundleIdentifier(
        const std::string& bundleIdentifier) override;
    /// Sends it SIGTERM.
    bool killProcess(std::int32_t pid) override;
};

}  // namespace kivrel
