#pragma once

#include <string>
#include <vector>

#include "base/Value.h"

namespace kivrel {

/// The running program as an application: how it ends and what it starts.
class Application {
public:
    virtual ~Application() = default;
    /// Asks the application to end once the current event is handled; it then tells its
    /// delegate that it will terminate.
    virtual void terminate() = 0;
    /// Starts a program with these arguments (passed as they are, no shell) and a new
    /// pipe as its standard input, whose other end this process keeps open until it
    /// ends: the program reads end of file once this process has gone. False when the
    /// program cannot be started.
    virtual bool launchWithPipe(const std::string& program,
                                const std::vector<std::string>& arguments) = 0;
    /// The calendar's now.
    virtual Value::Date currentDate() = 0;
    /// Whether the environment variable is set, to any value.
    virtual bool hasEnvironmentVariable(const std::string& name) = 0;
};

}  // namespace kivrel
