#pragma once

namespace kivrel {

/// Tells taps of the activation modifiers from holds and chords: a tap is a press of
/// exactly those modifiers let go within the interval with no other key in between; a
/// double tap is a second tap whose press comes within the interval of the first's
/// release.
class DoubleTap {
public:
    enum class Release { kNone, kTap, kDoubleTap };

    static constexpr double kDefaultInterval = 0.4;

    void setInterval(double seconds) { interval_ = seconds; }
    double interval() const { return interval_; }

    /// The activation modifiers are now held, exactly.
    void pressed(double now);
    /// They were let go (modifiers lifted, none added) at `now`: what the press was.
    Release released(double now);
    /// Another key or modifier came: what was tapped so far does not count.
    void interrupted() { state_ = State::kIdle; }

private:
    enum class State { kIdle, kFirstDown, kFirstUp, kSecondDown };

    double interval_ = kDefaultInterval;
    State state_ = State::kIdle;
    double downAt_ = 0;
    double upAt_ = 0;
};

}  // namespace kivrel
