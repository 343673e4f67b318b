#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/Color.h"
#include "base/Value.h"

namespace kivrel {

class Preferences;

/// The agent's settings as one value. The controller reads the domain into it at each
/// synchronisation (a modifier change, an activation, a notice from the pane) and the
/// rest of that step uses it instead of visiting the store again.
struct AgentSettings {
    bool animate = false;
    bool autoRepeat = false;
    /// The least gap between two repeats, a fifth of which is waited: 1.1 - the stored rate.
    float repeatRate = 0;
    /// Seconds before the first repeat of a held key.
    float initialDelay = 0;
    /// The overlay's colour; nothing (absent or unreadable) means the system's colour.
    std::optional<Color> overlayColor;
    /// The activation modifiers as stored (nothing when absent or not a number).
    std::optional<std::int32_t> modifierMask;
    /// One key code per command, in the command table's order.
    std::vector<std::int32_t> keyCodes;
    bool debug = false;
    bool beep = true;
    bool hideHUD = false;
    bool showContent = false;
    /// A double tap of the activation modifiers opens a selection.
    bool doubleTapToActivate = false;
    /// That selection stays up after they are let go (absent: true); else it lasts while
    /// the second tap's modifiers are held.
    bool doubleTapForPersistent = true;
    /// The under key walks up the pile instead of down.
    bool cycleAscending = false;
    /// A selection starts at the first command key pressed with the activation
    /// modifiers: where a desktop must bind the modifiers alone to hear them (sway), it
    /// binds none, and no other program loses their presses.
    bool hotKeyToActivate = false;

    /// Synchronises the domain and reads it once. The defaults the domain lacks are
    /// written back (and synchronised) so that the pane sees them. With repeat off, the
    /// repeat timings of `previous` are kept: they are neither read nor stored then.
    static AgentSettings read(Preferences& prefs, const AgentSettings& previous);

    /// The command table's key codes.
    static std::vector<std::int32_t> defaultKeyCodes();
};

}  // namespace kivrel
