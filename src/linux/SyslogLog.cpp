/*
 * Sends each line to syslog at notice level and, if asked, to standard error.
 */
#include "linux/SyslogLog.h"

#include <syslog.h>

#include <iostream>

namespace kivrel {

SyslogLog::SyslogLog(const char* identity, bool alsoToStandardError)
    : stderr_(alsoToStandardError) {
    ::openlog(identity, LOG_PID, LOG_USER);
}

SyslogLog::~SyslogLog() {
    ::closelog();
}

void SyslogLog::log(const std::string& line) {
    ::syslog(LOG_NOTICE, "%s", line.c_str());
    if (stderr_) std::cerr << line << "\n";
}

}  // namespace kivrel
