#include "agent/DoubleTap.h"

namespace kivrel {

void DoubleTap::pressed(double now) {
    const bool second = state_ == State::kFirstUp && now - upAt_ <= interval_;
    state_ = second ? State::kSecondDown : State::kFirstDown;
    downAt_ = now;
}

DoubleTap::Release DoubleTap::released(double now) {
    const State was = state_;
    state_ = State::kIdle;
    if (now - downAt_ > interval_) return Release::kNone;  // held, not tapped
    if (was == State::kSecondDown) return Release::kDoubleTap;
    if (was != State::kFirstDown) return Release::kNone;
    state_ = State::kFirstUp;
    upAt_ = now;
    return Release::kTap;
}

}  // namespace kivrel
