/*
 * Records terminations and launches instead of performing them.
 */
#include "sim/SimApplication.h"

namespace kivrel {

void SimApplication::terminate() {
    ++terminations_;
    if (trace_) trace_->add("terminate");
    // Called last, so the handler already finds this request counted and traced.
    if (onTerminate_) onTerminate_();
}

bool SimApplication::launchWithPipe(const std::string& program,
                                    const std::vector<std::string>& arguments) {
    launches_.push_back({program, arguments});
    if (trace_) {
        std::string line = "launch " + program;
        for (const std::string& a : arguments) line += " " + a;
        trace_->add(line);
    }
    // Every launch succeeds, whatever the program's name.
    return true;
}

}  // namespace kivrel
