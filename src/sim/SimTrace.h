#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kivrel {

/// What a user of the simulated desktop would have seen, line by line, each stamped
/// with the virtual time.
class SimTrace {
public:
    explicit SimTrace(std::function<double()> clock) : clock_(std::move(clock)) {}

    void add(const std::string& what);
    const std::vector<std::string>& lines() const { return lines_; }
    /// The lines added since the last call.
    std::vector<std::string> takeNew();
    void clear() {
        lines_.clear();
        taken_ = 0;
    }

private:
    std::function<double()> clock_;
    std::vector<std::string> lines_;
    std::size_t taken_ = 0;
};

}  // namespace kivrel
