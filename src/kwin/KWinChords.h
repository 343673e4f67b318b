#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivrel {

/// The chords the agent binds as KWin global shortcuts through its script, named as Qt
/// key sequences in their portable text, which is what the script's `registerShortcut`
/// reads:
///
///     "Ctrl+Alt+Right"   a command key (virtual key code) with the activation
///                        modifiers (Meta, Ctrl, Alt, Shift, in Qt's order), the key
///                        named by its key symbol under the session's default layout
///                        as Qt names keys ("Left", "PgUp", "Return", "/", "A")
///
/// KWin binds no shortcut of modifiers alone: the activation modifiers are heard only
/// with a command key.
class KWinChords {
public:
    struct Chord {
        std::string sequence;
        std::uint16_t keyCode = 0;
        bool operator==(const Chord&) const = default;
    };

    /// The chords for the activation modifiers (event flags) and the command keys
    /// (virtual key codes); keys without a name are left out, two keys on one chord bound
    /// once. None without a modifier.
    static std::vector<Chord> chords(std::uint32_t flags, const std::vector<std::int32_t>& keys);
    /// Qt's name of the key with this key symbol name ("Prior" is "PgUp", "slash" "/");
    /// nothing for a key Qt's key sequences cannot name.
    static std::optional<std::string> qtKeyName(const std::string& keysymName);
    /// The modifiers' part of a sequence, "Ctrl+Alt+" for Control and Option.
    static std::string modifiersOf(std::uint32_t flags);
};

}  // namespace kivrel
