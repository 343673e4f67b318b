#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "linux/FilePreferences.h"

namespace kivrel {

/// `kivrel-defaults`: reads and writes the settings domains from the command line, in
/// the manner of the `defaults` command. It works on the same files as the agent and
/// the pane, so users can inspect and script their settings.
class DefaultsTool {
public:
    enum Exit { kOk = 0, kNotFound = 1, kUsage = 2, kFailure = 3 };

    DefaultsTool(FilePreferences& store, std::ostream& out, std::ostream& err);

    /// Runs one command; `args` excludes the program name. Answers the exit code.
    int run(const std::vector<std::string>& args);

    static const char kUsageText[];

private:
    int read(const std::vector<std::string>& args);
    int write(const std::vector<std::string>& args);
    int remove(const std::vector<std::string>& args);
    int domains(const std::vector<std::string>& args);
    int usageError(const std::string& message);
    bool checkDomainName(const std::string& domain);
    int sync(const std::string& domain);

    FilePreferences& store_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace kivrel
