#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivrel {

/// The chords the agent binds in GNOME Shell and what the shell's key reports mean:
///
///     "<Control><Alt>Right"   a command key (virtual key code) with the activation
///                             modifiers, named by its key symbol under the session's
///                             default layout, as mutter's accelerators name keys
///     modifier mask           Clutter's: Shift 1 << 0, Lock 1 << 1, Control 1 << 2,
///                             Mod1 (Alt) 1 << 3, Mod4 or Super (1 << 6, 1 << 26)
///
/// Mutter binds no chord of modifiers alone, so the activation modifiers are heard only
/// with a command key.
class GnomeChords {
public:
    struct Chord {
        std::string accelerator;
        std::uint16_t keyCode = 0;
        bool operator==(const Chord&) const = default;
    };

    /// The chords for the activation modifiers (event flags) and the command keys
    /// (virtual key codes); keys without a symbol are left out, two keys on one chord
    /// bound once. None without a modifier.
    static std::vector<Chord> chords(std::uint32_t flags, const std::vector<std::int32_t>& keys);
    /// The event flags of a Clutter modifier mask.
    static std::uint32_t flagsOfMask(std::uint32_t mask);
    /// The event flag a modifier key (by its key symbol) stands for; nothing for another key.
    static std::optional<std::uint32_t> modifierFlagOf(std::uint32_t keysym);
    /// The key symbol's name of a virtual key code under the default layout.
    static std::optional<std::string> symbolOf(std::uint16_t keyCode);
};

}  // namespace kivrel
