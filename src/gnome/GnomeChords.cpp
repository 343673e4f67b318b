/*
 * Translates between the agent's event flags and the shell's terms for modifiers: accelerator text
 * for the chords to bind, masks and key symbols for the keys reported back. It is all table lookup
 * without state. Binding and reading masks share one modifier table, which keeps the two
 * directions in step.
 */
#include "gnome/GnomeChords.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <memory>

#include "base/ModifierMask.h"
#include "linux/EvdevKeyMap.h"
#include "linux/XkbKeyboardLayout.h"

namespace kivrel {

namespace {

struct Modifier {
    std::uint32_t flag;
    const char* accelerator;  // as mutter's accelerators name it
    std::uint32_t mask;       // Clutter's bits
};

// The order here is the order in the accelerator text: Control and Alt always give
// "<Control><Alt>". GnomeKeyboard looks chords up by that exact text. Either of the two Super bits
// is enough to count as Command.
constexpr std::array kModifiers{
    Modifier{kEventFlagShift, "<Shift>", 1u << 0},
    Modifier{kEventFlagControl, "<Control>", 1u << 2},
    Modifier{kEventFlagAlternate, "<Alt>", 1u << 3},
    Modifier{kEventFlagCommand, "<Super>", (1u << 6) | (1u << 26)},
};

// Kept out of the table so that Caps Lock is reported as a flag but never becomes part of a chord.
constexpr std::uint32_t kLockMask = 1u << 1;

struct ModifierKey {
    std::uint32_t keysym;
    std::uint32_t flag;
};

constexpr std::array kModifierKeys{
    ModifierKey{XKB_KEY_Shift_L, kEventFlagShift},
    ModifierKey{XKB_KEY_Shift_R, kEventFlagShift},
    ModifierKey{XKB_KEY_Control_L, kEventFlagControl},
    ModifierKey{XKB_KEY_Control_R, kEventFlagControl},
    ModifierKey{XKB_KEY_Alt_L, kEventFlagAlternate},
    ModifierKey{XKB_KEY_Alt_R, kEventFlagAlternate},
    ModifierKey{XKB_KEY_ISO_Level3_Shift, kEventFlagAlternate},
    ModifierKey{XKB_KEY_Meta_L, kEventFlagAlternate},
    ModifierKey{XKB_KEY_Meta_R, kEventFlagAlternate},
    ModifierKey{XKB_KEY_Super_L, kEventFlagCommand},
    ModifierKey{XKB_KEY_Super_R, kEventFlagCommand},
};

}  // namespace

std::optional<std::string> GnomeChords::symbolOf(std::uint16_t keyCode) {
    return XkbKeyboardLayout::defaultSymbolName(keyCode);
}

std::vector<GnomeChords::Chord> GnomeChords::chords(std::uint32_t flags,
                                                    const std::vector<std::int32_t>& keys) {
    std::vector<Chord> list;
    std::string modifiers;
    for (const Modifier& m : kModifiers)
        if (flags & m.flag) modifiers += m.accelerator;
    // Flags with nothing but Caps Lock end here too.
    if (modifiers.empty()) return list;
    for (std::int32_t code : keys) {
        // Checked before narrowing: 0x10024 would otherwise become 0x24 and bind a different key.
        if (code < 0 || code > 0xFFFF) continue;
        const auto symbol = symbolOf(static_cast<std::uint16_t>(code));
        if (!symbol) continue;
        Chord chord{modifiers + *symbol, static_cast<std::uint16_t>(code)};
        // The first key in the list keeps the chord, since an accelerator can lead back to only
        // one key code.
        const bool bound = std::any_of(list.begin(), list.end(), [&](const Chord& c) {
            return c.accelerator == chord.accelerator;
        });
        if (!bound) list.push_back(std::move(chord));
    }
    return list;
}

std::uint32_t GnomeChords::flagsOfMask(std::uint32_t mask) {
    std::uint32_t flags = (mask & kLockMask) ? kEventFlagAlphaShift : 0;
    for (const Modifier& m : kModifiers)
        if (mask & m.mask) flags |= m.flag;
    return flags;
}

// An empty result tells GnomeKeyboard to treat the key as an ordinary one.
std::optional<std::uint32_t> GnomeChords::modifierFlagOf(std::uint32_t keysym) {
    for (const ModifierKey& k : kModifierKeys)
        if (k.keysym == keysym) return k.flag;
    return std::nullopt;
}

}  // namespace kivrel
