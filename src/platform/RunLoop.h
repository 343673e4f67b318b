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

    /// The modal mode, in which the loop runs while an alert or panel waits for an
    /// answer: the delayed calls and the keyboard taps of the default mode are not
    /// serviced. Calls that fall due meanwhile run once the mode is left; key events
    /// that come meanwhile never reach the taps. Modes nest.
    virtual void enterModalMode() = 0;
    virtual void leaveModalMode() = 0;
    virtual bool inModalMode() const = 0;
};

/// The modal mode for as long as the object lives.
class ModalMode {
public:
    explicit ModalMode(RunLoop& runLoop) : runLoop_(runLoop) { runLoop_.enterModalMode(); }
    ~ModalMode() { runLoop_.leaveModalMode(); }
    ModalMode(const ModalMode&) = delete;
    ModalMode& operator=(const ModalMode&) = delete;

private:
    RunLoop& runLoop_;
};

}  // namespace kivrel
