#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kivrel {

/// The session's running processes by the applications they belong to.
class ProcessList {
public:
    virtual ~ProcessList() = default;
    /// The first running process whose application has that bundle identifier.
    virtual std::optional<std::int32_t> processWithBundleIdentifier(
        const std::string& bundleIdentifier) = 0;
    /// Ends the process (asks it to terminate); false when it cannot be signalled.
    virtual bool killProcess(std::int32_t pid) = 0;
};

}  // namespace kivrel
