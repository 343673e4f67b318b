/*
 * Turns activation modifier flags and command key codes into Qt shortcut texts such as
 * "Ctrl+Alt+PgUp". chords() builds the modifier prefix once, then takes each code through the
 * default layout to a key symbol name and through qtKeyName to Qt's name. A code that fails a step
 * is skipped and the rest go on, while an empty prefix ends the work at once. No state is kept
 * between calls.
 */
#include "kwin/KWinChords.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "base/ModifierMask.h"
#include "linux/XkbKeyboardLayout.h"

namespace kivrel {

namespace {

struct Modifier {
    std::uint32_t flag;
    const char* name;
};

/// In the order Qt writes them.
constexpr std::array kModifiers{
    Modifier{kEventFlagCommand, "Meta+"},
    Modifier{kEventFlagControl, "Ctrl+"},
    Modifier{kEventFlagAlternate, "Alt+"},
    Modifier{kEventFlagShift, "Shift+"},
};

struct Named {
    std::string_view keysym;
    std::string_view qt;
};

/// Keys that type no character, by their key symbol's name.
constexpr std::array kNamedKeys{
    Named{"Left", "Left"},   Named{"Right", "Right"},   Named{"Up", "Up"},
    Named{"Down", "Down"},   Named{"Return", "Return"}, Named{"KP_Enter", "Enter"},
    Named{"Escape", "Esc"},  Named{"Tab", "Tab"},       Named{"BackSpace", "Backspace"},
    Named{"Delete", "Del"},  Named{"Insert", "Ins"},    Named{"Home", "Home"},
    Named{"End", "End"},     Named{"Prior", "PgUp"},    Named{"Next", "PgDown"},
    Named{"space", "Space"}, Named{"Print", "Print"},   Named{"Pause", "Pause"},
    Named{"Menu", "Menu"},   Named{"Help", "Help"},
};

}  // namespace

std::optional<std::string> KWinChords::qtKeyName(const std::string& keysymName) {
    // The table has to come first: Return, Tab and space have characters at or below 0x20 and
    // KP_Enter starts with "KP_", so the tests further down would turn them away.
    for (const Named& n : kNamedKeys)
        if (n.keysym == keysymName) return std::string(n.qt);
    // F1 ... F35 keep their names.
    if (keysymName.size() >= 2 && keysymName[0] == 'F' &&
        std::all_of(keysymName.begin() + 1, keysymName.end(),
                    [](char c) { return c >= '0' && c <= '9'; }))
        return keysymName;
    const xkb_keysym_t keysym = xkb_keysym_from_name(keysymName.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
    // A key that types a character is named by it, a letter in upper case; the keypad's
    // keys and what types nothing visible are left out.
    if (keysymName.rfind("KP_", 0) == 0) return std::nullopt;
    // 0 means the symbol has no character, and the range test drops it along with the control
    // characters. "slash" gives 0x2F and "a" gives 0x41, so both pass.
    const std::uint32_t c = xkb_keysym_to_utf32(xkb_keysym_to_upper(keysym));
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
    std::string utf8(8, '\0');
    // The length counts the closing NUL: "slash" returns 2 and is cut to the one byte "/". 0 (no
    // character) and -1 (buffer too small) fail the test below.
    const int length = xkb_keysym_to_utf8(xkb_keysym_to_upper(keysym), utf8.data(), utf8.size());
    if (length <= 1) return std::nullopt;
    utf8.resize(static_cast<std::size_t>(length - 1));
    return utf8;
}

std::string KWinChords::modifiersOf(std::uint32_t flags) {
    std::string modifiers;
    for (const Modifier& m : kModifiers)
        if (flags & m.flag) modifiers += m.name;
    return modifiers;
}

std::vector<KWinChords::Chord> KWinChords::chords(std::uint32_t flags,
                                                  const std::vector<std::int32_t>& keys) {
    std::vector<Chord> list;
    const std::string modifiers = modifiersOf(flags);
    if (modifiers.empty()) return list;
    for (std::int32_t code : keys) {
        // Checked before the cast to 16 bits, which would wrap: 0x10024 would pass for key 0x24.
        if (code < 0 || code > 0xFFFF) continue;
        const auto symbol = XkbKeyboardLayout::defaultSymbolName(static_cast<std::uint16_t>(code));
        if (!symbol) continue;
        const auto name = qtKeyName(*symbol);
        if (!name) continue;
        Chord chord{modifiers + *name, static_cast<std::uint16_t>(code)};
        // Compared by text and not by key code, since two codes can carry the same symbol. The
        // first code in the caller's order keeps the chord.
        const bool bound = std::any_of(
            list.begin(), list.end(), [&](const Chord& c) { return c.sequence == chord.sequence; });
        if (!bound) list.push_back(std::move(chord));
    }
    return list;
}

}  // namespace kivrel
