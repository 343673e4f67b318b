/*
 * Translates Carbon modifier masks into glyphs or event flags by walking one table, whose order is
 * also the order of the glyphs.
 */
#include "base/ModifierMask.h"

#include <array>

namespace kivrel {

namespace {

struct Modifier {
    std::uint32_t carbonBit;
    std::uint32_t eventFlag;
    const char* glyph;
};

// In glyph order.
constexpr std::array<Modifier, 4> kModifiers{{
    {kShiftKeyBit, kEventFlagShift, "⇧"},
    {kControlKeyBit, kEventFlagControl, "⌃"},
    {kOptionKeyBit, kEventFlagAlternate, "⌥"},
    {kCommandKeyBit, kEventFlagCommand, "⌘"},
}};

}  // namespace

std::string modifierGlyphs(std::uint32_t carbonMask) {
    std::string glyphs;
    // Bits without a table row are skipped; 0x1800 gives "⌃⌥".
    for (const Modifier& m : kModifiers)
        if (carbonMask & m.carbonBit) glyphs += m.glyph;
    return glyphs;
}

std::uint32_t hKeyModsToCGEventParams(std::uint32_t carbonMask) {
    std::uint32_t flags = 0;
    // For 0x1800 the Control and Option rows match, giving 0x40000 | 0x80000 = 0xC0000.
    for (const Modifier& m : kModifiers)
        if (carbonMask & 0xFFFF & m.carbonBit) flags |= m.eventFlag;
    return flags;
}

}  // namespace kivrel
