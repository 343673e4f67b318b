#pragma once

#include <functional>
#include <string>

namespace kivrel {

/// The main run loop's clock and delayed calls.
class RunLoop {
public:
    virtual ~RunLoop() = default;

    /// Seconds on a monotonic clock.
    virtual double now() = 0;

    /// Calls `call` once after `delay` seconds, from the main run loop. The target and
    /// selector name the request so that it can be cancelled.
    virtual void performAfterDelay(const void* target, const std::string& selector, double delay,
                                   std::function<void()> call) = 0;

    /// Cancels the pending requests made with that target and selector.
    virtual void cancelPreviousPerformRequests(const void* target, const std::string& selector) = 0;
};

}  // namespace kivrel
