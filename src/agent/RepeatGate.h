#pragma once

namespace kivrel {

struct AgentSettings;

/// Which key presses reach the command keys: every new press; of a held key's repeats
/// only those of movement keys while repeat is on, the first after the initial delay
/// and the next no sooner than a fifth of the repeat gap after the last.
class RepeatGate {
public:
    /// Whether a press at `now` goes on to its command; remembers it when it does.
    bool admit(bool repeat, bool movement, double now, const AgentSettings& settings);
    /// When the last press let through was, plus the initial delay after a new press.
    double lastKeyPressTime() const { return lastKeyPressTime_; }

    /// The repeat gap of the settings (1.1 less the stored rate) and the seconds between
    /// two repeated moves: a fifth of that gap.
    static constexpr double kIntervalPerGap = 0.2;
    /// The seconds between two moves of a held arrow for a stored "repeatRate" value, as
    /// the pane shows them.
    static double intervalForStoredRate(double rate) { return (1.1 - rate) * kIntervalPerGap; }

private:
    double lastKeyPressTime_ = 0;
};

}  // namespace kivrel
