/*
 * Lets every new press through and thins a held key's repeats by comparing the current time with
 * one stored time.
 */
#include "agent/RepeatGate.h"

#include "agent/AgentSettings.h"

namespace kivrel {

bool RepeatGate::admit(bool repeat, bool movement, double now, const AgentSettings& settings) {
    if (!repeat) {
        // Dated ahead to hold repeats back: a press at 10 with a delay of 0.5 stores 10.5, so a
        // gap of 0.5 admits the first repeat about 10.6.
        lastKeyPressTime_ = now + settings.initialDelay;
        return true;
    }
    if (!settings.autoRepeat || !movement) return false;
    if (now - lastKeyPressTime_ < static_cast<double>(settings.repeatRate) * kIntervalPerGap)
        return false;
    lastKeyPressTime_ = now;
    return true;
}

}  // namespace kivrel
