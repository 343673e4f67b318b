#pragma once

#include <string>

namespace kivrel {

/// The system log, for diagnostic lines.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void log(const std::string& line) = 0;
};

}  // namespace kivrel
