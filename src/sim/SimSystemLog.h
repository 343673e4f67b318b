/*
 * Appends each logged line to a list, in order and unfiltered, so that tests can read the output
 * back.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/SystemLog.h"

namespace kivrel {

/// Keeps the diagnostic lines.
class SimSystemLog : public SystemLog {
public:
    void log(const std::string& line) override { lines_.push_back(line); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

}  // namespace kivrel
