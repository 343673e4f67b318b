/*
 * Answers crash report queries from a list in memory, kept in the order added, with the folder
 * prefixed to each name given.
 */
#pragma once

#include "platform/CrashReports.h"

namespace kivrel {

/// Crash reports a test lays out.
class SimCrashReports : public CrashReports {
public:
    std::string folder() override { return "/sim/crashes"; }
    std::vector<CrashReport> reports() override { return reports_; }
    void add(const std::string& name, double time) {
        reports_.push_back({folder() + "/" + name, time});
    }

private:
    std::vector<CrashReport> reports_;
};

}  // namespace kivrel
