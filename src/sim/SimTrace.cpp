/*
 * Collects time-stamped lines and hands out the new ones by means of a mark, `taken_`.
 */
#include "sim/SimTrace.h"

#include <cstdio>

namespace kivrel {

void SimTrace::add(const std::string& what) {
    char stamp[32];
    // Without a clock the stamp is 0.000.
    std::snprintf(stamp, sizeof stamp, "%8.3f ", clock_ ? clock_() : 0.0);
    lines_.push_back(stamp + what);
}

std::vector<std::string> SimTrace::takeNew() {
    std::vector<std::string> fresh(lines_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                   lines_.end());
    // Only the mark moves, so lines() still gives the whole trace.
    taken_ = lines_.size();
    return fresh;
}

}  // namespace kivrel
