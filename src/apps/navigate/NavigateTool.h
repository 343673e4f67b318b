#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kivrel {

class TBXWindowArray;
struct SearchTrace;

/// `kivrel-navigate`: loads a desktop from JSON and prints, for a sequence of moves,
/// the window selected after each one, as the agent selects them during one
/// activation. For bug reports and regression tests.
class NavigateTool {
public:
    enum Exit { kOk = 0, kBadInput = 2 };

    NavigateTool(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    /// Runs with the arguments after the program name; answers the exit code.
    int run(const std::vector<std::string>& args);

    static const char kUsageText[];

private:
    int fail(const std::string& message);
    void explainSearch(const SearchTrace& trace, const TBXWindowArray& windows);
    void explainUnder(std::uint32_t from, std::uint32_t target, const TBXWindowArray& windows);

    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace kivrel
