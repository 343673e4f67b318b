#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "base/Status.h"

namespace kivrel {

class SimulatedSession;

/// `kivrel-sim`: runs the agent's real logic on a simulated desktop through a timeline
/// of events read from JSON, and prints what a user would have seen: the overlay shown,
/// moved and hidden, the selection, windows brought to the front, beeps, alerts,
/// notifications and keys that reached applications. A bug report becomes a regression
/// test as a scenario file and its expected trace.
class ScenarioRunner {
public:
    /// The longest one "advance" event may move the clock: 30 days.
    static constexpr double kMaxAdvance = 30 * 86400.0;
    enum Exit { kOk = 0, kBadInput = 2 };

    ScenarioRunner(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    int run(const std::vector<std::string>& args);
    /// Runs a scenario given as JSON text; the trace goes to `out`.
    Status runScenario(const std::string& json);

    static const char kUsageText[];

private:
    Status runChecked(const std::string& text);
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace kivrel
