/*
 * A small state machine driven by presses, releases and interruptions; within() judges both the
 * length of a tap and the pause between two.
 */
#include "agent/DoubleTap.h"

#include <cmath>

#include "platform/KeyboardTaps.h"

namespace kivrel {

bool DoubleTap::within(Moment from, Moment to) const {
    if (from.eventClock != to.eventClock) return false;
    double gap = to.seconds - from.seconds;
    if (to.eventClock) {
        gap = std::fmod(gap, kEventClockWrap);
        // fmod keeps the sign of the gap, so one that crosses the wrap is negative until the wrap
        // is added.
        if (gap < 0) gap += kEventClockWrap;
    }
    return gap >= 0 && gap <= interval_;
}

void DoubleTap::pressed(Moment at) {
    const bool second = state_ == State::kFirstUp && within(upAt_, at);
    state_ = second ? State::kSecondDown : State::kFirstDown;
    downAt_ = at;
}

DoubleTap::Release DoubleTap::released(Moment at) {
    const State was = state_;
    // Every release starts afresh unless it proves to be a first tap.
    state_ = State::kIdle;
    if (!within(downAt_, at)) return Release::kNone;  // held, not tapped
    if (was == State::kSecondDown) return Release::kDoubleTap;
    if (was != State::kFirstDown) return Release::kNone;
    state_ = State::kFirstUp;
    upAt_ = at;
    return Release::kTap;
}

}  // namespace kivrel
