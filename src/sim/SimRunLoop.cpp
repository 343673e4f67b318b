/*
 * Keeps delayed calls in an unsorted list and runs them as virtual time moves. performAfterDelay
 * gives each a due time and a serial number, and advance picks the earliest by these.
 */
#include "sim/SimRunLoop.h"

#include <algorithm>

namespace kivrel {

void SimRunLoop::performAfterDelay(const void* target, const std::string& selector, double delay,
                                   std::function<void()> call) {
    // A negative delay counts as 0, and even then the call waits for the next advance.
    calls_.push_back(
        {now_ + std::max(delay, 0.0), nextOrder_++, target, selector, std::move(call)});
}

void SimRunLoop::cancelPreviousPerformRequests(const void* target, const std::string& selector) {
    std::erase_if(calls_,
                  [&](const Call& c) { return c.target == target && c.selector == selector; });
}

std::size_t SimRunLoop::pending(const void* target, const std::string& selector) const {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.target == target && c.selector == selector;
    }));
}

void SimRunLoop::advance(double seconds) {
    const double end = now_ + seconds;
    while (!inModalMode()) {
        // Searched anew each round, because a call may add or cancel others: one run at 1000.5
        // that schedules another 0.25 later gets it run within the same advance(1) from 1000.
        auto next =
            std::min_element(calls_.begin(), calls_.end(), [](const Call& a, const Call& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == calls_.end() || next->due > end + 1e-9) break;
        // Taken out before it runs, since the call may change `calls_` and make `next` invalid.
        Call call = std::move(*next);
        calls_.erase(next);
        // An overdue call does not turn the clock back: due at 1001 with the clock at 1005, it
        // runs at 1005.
        now_ = std::max(now_, call.due);
        call.call();
        if (afterEachCall_) afterEachCall_();
    }
    now_ = end;
}

}  // namespace kivrel
