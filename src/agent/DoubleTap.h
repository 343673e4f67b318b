#pragma once

namespace kivrel {

/// Tells taps of the activation modifiers from holds and chords: a tap is a press of
/// exactly those modifiers let go within the interval with no other key in between; a
/// double tap is a second tap whose press comes within the interval of the first's
/// release.
class DoubleTap {
public:
    enum class Release { kNone, kTap, kDoubleTap };

    /// When a change happened: on the platform's event clock when it says (the time the
    /// user made the change, however late it is read), else on the run loop's clock.
    /// Moments on different clocks are never compared.
    struct Moment {
        double seconds = 0;
        bool eventClock = false;
    };

    static constexpr double kDefaultInterval = 0.4;

    void setInterval(double seconds) { interval_ = seconds; }
    double interval() const { return interval_; }

    /// The activation modifiers are now held, exactly.
    void pressed(Moment at);
    /// They were let go (modifiers lifted, none added) at `at`: what the press was.
    Release released(Moment at);
    /// Another key or modifier came: what was tapped so far does not count.
    void interrupted() { state_ = State::kIdle; }

    /// Whether `to` comes no later than the interval after `from`. The event clock counts
    /// milliseconds in 32 bits and wraps (`kEventClockWrap`): its gaps are taken modulo
    /// the wrap. A gap backwards in time counts as too long.
    bool within(Moment from, Moment to) const;

private:
    enum class State { kIdle, kFirstDown, kFirstUp, kSecondDown };

    double interval_ = kDefaultInterval;
    State state_ = State::kIdle;
    Moment downAt_;
    Moment upAt_;
};

}  // namespace kivrel
