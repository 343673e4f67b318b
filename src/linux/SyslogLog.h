#pragma once

#include "platform/SystemLog.h"

namespace kivrel {

/// Diagnostic lines to syslog (and, when asked, to standard error too).
class SyslogLog : public SystemLog {
public:
    explicit SyslogLog(const char* identity, bool alsoToStandardError = false);
    ~SyslogLog() override;
    void log(const std::string& line) override;

private:
    bool stderr_;
};

}  // namespace kivrel
