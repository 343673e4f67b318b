#pragma once

#include <cstdint>

namespace kivrel {

/// What the key handler's notices carry: the key of "TBXKeyPressed" and
/// "TBXKeyReleased", whether a press repeats a held key, and the modifier flags held
/// (event-flag bits): those of "TBXModifiersChanged", and those held with a key press.
struct KeyNotice {
    std::int64_t keyCode = -1;
    bool repeated = false;
    std::uint32_t modifierFlags = 0;
    /// When the change happened, on the platform's event clock; negative: unknown.
    double time = -1;
};

}  // namespace kivrel
