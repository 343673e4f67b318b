#pragma once

#include <cstdint>
#include <string>

namespace kivrel {

// The four modifiers, as Carbon modifier bits (how settings store the activation mask)
// and as keyboard event flags (what key events carry).
inline constexpr std::uint32_t kShiftKeyBit = 0x0200;
inline constexpr std::uint32_t kControlKeyBit = 0x1000;
inline constexpr std::uint32_t kOptionKeyBit = 0x0800;
inline constexpr std::uint32_t kCommandKeyBit = 0x0100;

inline constexpr std::uint32_t kEventFlagAlphaShift = 0x00010000;  // caps lock
inline constexpr std::uint32_t kEventFlagShift = 0x00020000;
inline constexpr std::uint32_t kEventFlagControl = 0x00040000;
inline constexpr std::uint32_t kEventFlagAlternate = 0x00080000;  // Option
inline constexpr std::uint32_t kEventFlagCommand = 0x00100000;

/// The glyphs of the modifiers of a Carbon mask, in the order Shift, Control, Option,
/// Command (⇧⌃⌥⌘); other bits have no glyph.
std::string modifierGlyphs(std::uint32_t carbonMask);

/// Whether an activation mask holds one of the four modifiers at the least. A mask of
/// none (0, or caps lock alone) would select whenever no modifier is held: it counts as
/// invalid, and DEFAULT_MODIFIER_MASK serves instead.
inline constexpr bool hasActivationModifier(std::uint32_t carbonMask) {
    return (carbonMask & (kShiftKeyBit | kControlKeyBit | kOptionKeyBit | kCommandKeyBit)) != 0;
}

/// The keyboard event flags of a Carbon mask; only the low 16 bits count.
std::uint32_t hKeyModsToCGEventParams(std::uint32_t carbonMask);

}  // namespace kivrel
