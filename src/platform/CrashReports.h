#pragma once

#include <string>
#include <vector>

namespace kivrel {

/// A report left by a crash of the agent.
struct CrashReport {
    std::string path;
    /// Seconds since the epoch at which it was written.
    double time = 0;
};

/// The reports that crashes of the agent left behind.
class CrashReports {
public:
    virtual ~CrashReports() = default;
    /// The folder that holds them.
    virtual std::string folder() = 0;
    /// The reports there, in no particular order.
    virtual std::vector<CrashReport> reports() = 0;
};

}  // namespace kivrel
