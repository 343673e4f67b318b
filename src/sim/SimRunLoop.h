#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/RunLoop.h"

namespace kivrel {

/// A run loop on a virtual clock: time moves only when the test advances it, and the
/// delayed calls that fall due run in time order (in order of scheduling at equal times).
class SimRunLoop : public RunLoop {
public:
    double now() override { return now_; }
    void performAfterDelay(const void* target, const std::string& selector, double delay,
                           std::function<void()> call) override;
    void cancelPreviousPerformRequests(const void* target, const std::string& selector) override;
    void enterModalMode() override { ++modalDepth_; }
    void leaveModalMode() override {
        if (modalDepth_ > 0) --modalDepth_;
    }
    bool inModalMode() const override { return modalDepth_ > 0; }

    /// Moves the clock forward, running every call due on the way; in the modal mode
    /// the calls wait, and overdue ones run at the next advance after it.
    void advance(double seconds);
    /// Called after each timed call that `advance` runs (the session notes what changed).
    void setAfterEachCall(std::function<void()> hook) { afterEachCall_ = std::move(hook); }
    /// Seconds since the loop was made.
    double elapsed() const { return now_ - kStart; }
    /// How many calls are pending for that target and selector.
    std::size_t pending(const void* target, const std::string& selector) const;

private:
    std::function<void()> afterEachCall_;
    struct Call {
        double due;
        std::uint64_t order;
        const void* target;
        std::string selector;
        std::function<void()> call;
    };
    static constexpr double kStart = 1000.0;  // not 0: "time since" never starts at the epoch
    double now_ = kStart;
    std::uint64_t nextOrder_ = 0;
    std::vector<Call> calls_;
    int modalDepth_ = 0;
};

}  // namespace kivrel
