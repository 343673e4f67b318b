/*
 * Counts beeps instead of playing them, and notes each in the trace when one is set.
 */
#pragma once

#include "platform/Sound.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// Counts the beeps.
class SimSound : public Sound {
public:
    void setTrace(SimTrace* trace) { trace_ = trace; }
    void beep() override {
        ++beeps_;
        if (trace_) trace_->add("beep");
    }
    int beeps() const { return beeps_; }

private:
    int beeps_ = 0;
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
