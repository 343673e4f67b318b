/*
 * Keeps the update settings as plain values and counts the requests, with no timer or network
 * behind them. Turning automatic checks on or setting an interval therefore starts nothing. A
 * check is counted only when checkForUpdates is called, and it reports nothing to the delegate.
 */
#pragma once

#include "platform/UpdateChecker.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// An update checker that remembers how it was set up and counts the checks asked for.
class SimUpdateChecker : public UpdateChecker {
public:
    // The feed given here is a starting value that setFeedURL overwrites.
    explicit SimUpdateChecker(std::string configuredFeed = {}) : feed_(std::move(configuredFeed)) {}
    void setTrace(SimTrace* trace) { trace_ = trace; }

    void setAutomaticallyChecksForUpdates(bool on) override { automatic_ = on; }
    bool automaticallyChecksForUpdates() const override { return automatic_; }
    std::string feedURL() const override { return feed_; }
    void setFeedURL(const std::string& url) override { feed_ = url; }
    void setUpdateCheckInterval(double seconds) override { interval_ = seconds; }
    double updateCheckInterval() const override { return interval_; }
    // Only counted: the interval and the automatic setting stay as they are.
    void resetUpdateCycle() override { ++cycleResets_; }
    void setDelegate(UpdateCheckerDelegate* delegate) override { delegate_ = delegate; }
    void checkForUpdates() override {
        ++checks_;
        if (trace_) trace_->add("update check");
    }

    UpdateCheckerDelegate* delegate() const { return delegate_; }
    int checks() const { return checks_; }
    int cycleResets() const { return cycleResets_; }

private:
    std::string feed_;
    bool automatic_ = false;
    double interval_ = 0;
    int cycleResets_ = 0;
    int checks_ = 0;
    // Not owned, and not called from here; delegate() hands it to a test that wants to call it.
    UpdateCheckerDelegate* delegate_ = nullptr;
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
