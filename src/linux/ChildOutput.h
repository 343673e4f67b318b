#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kivrel {

/// A program run to its end for what it writes to its standard output (a picture from
/// grim, say).
class ChildOutput {
public:
    /// Runs `arguments` (the program first, looked up in PATH) with its standard input
    /// and error on /dev/null and returns what it wrote; nothing, with the reason in
    /// `why`, when it cannot start, ends with a failure, or has not ended by `timeout`
    /// (it is killed then).
    static std::optional<std::string> run(const std::vector<std::string>& arguments,
                                          std::chrono::milliseconds timeout, std::string& why);
};

}  // namespace kivrel
