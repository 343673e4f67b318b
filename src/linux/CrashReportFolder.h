#pragma once

#include "platform/CrashReports.h"

namespace kivrel {

/// Crash reports in a folder of our own ($XDG_STATE_HOME/kivrel/crashes). Installed,
/// a handler of the fatal signals writes a short report there (signal, version, time,
/// backtrace) with async-signal-safe calls only, sends the `CrashRequest` prepared (if
/// any), then lets the signal end the process.
class CrashReportFolder : public CrashReports {
public:
    explicit CrashReportFolder(std::string folder = {});

    std::string folder() override { return folder_; }
    std::vector<CrashReport> reports() override;

    /// Makes the folder and installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and
    /// SIGABRT. The version is written into every report.
    bool installHandler(const std::string& version);

private:
    std::string folder_;
};

}  // namespace kivrel
