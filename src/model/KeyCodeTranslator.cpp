/*
 * Turns a key code into text for the user. A few codes have a fixed appearance; the rest go
 * through the keyboard layout to one UTF-16 unit, which is looked up among the special keys and
 * otherwise upper-cased and encoded as UTF-8. The layout is held by reference and asked again at
 * each lookup, so a name follows a layout change, and the layout must outlive the translator.
 */
#include "model/KeyCodeTranslator.h"

#include <locale.h>
#include <wctype.h>

#include <string_view>

namespace kivrel {

// A row with a glyph is shown as that glyph and its name is not used; a row with glyph 0 shows its
// name, translated where possible. The characters are all distinct, so the order of rows does not
// affect the result.
const std::array<KeyCodeTranslator::SpecialKey, 24> KeyCodeTranslator::kSpecialKeys{{
    // The function-key characters of the arrow and navigation keys.
    {0xF700, "↑", 0x2191},
    {0xF701, "↓", 0x2193},
    {0xF702, "←", 0x2190},
    {0xF703, "→", 0x2192},
    {0xF729, "Home", 0},
    {0xF72B, "End", 0},
    {0xF72C, "Page Up", 0},
    {0xF72D, "Page Down", 0},
    // The control characters that layouts produce for the same keys and the other named keys.
    {0x001E, "↑", 0x2191},
    {0x001F, "↓", 0x2193},
    {0x001C, "←", 0x2190},
    {0x001D, "→", 0x2192},
    {0x0001, "Home", 0},
    {0x0004, "End", 0},
    {0x000B, "Page Up", 0},
    {0x000C, "Page Down", 0},
    {0x0003, "Return", 0},  // the keypad's enter key
    {0x0009, "Tab", 0},
    {0x0019, "Backtab", 0},
    {0x000D, "Enter", 0},  // the main return key
    {0x0008, "Backspace", 0},
    {0x007F, "Delete", 0},
    {0x001B, "Escape", 0},
    {0x0020, "Space", 0},
}};

KeyCodeTranslator::KeyCodeTranslator(KeyboardLayout& layout, Localizer localize)
    : layout_(layout), localize_(std::move(localize)) {}

std::string KeyCodeTranslator::stringForKeyCode(std::uint16_t keyCode,
                                                std::uint32_t /*modifierFlags*/) const {
    std::optional<char16_t> c = layout_.characterForKeyCode(keyCode);
    if (!c) return {};
    // The table must be searched before upper-casing: control characters such as 0x001B have no
    // upper case and would come out as unprintable text.
    for (const SpecialKey& row : kSpecialKeys) {
        if (row.character != *c) continue;
        if (row.glyph) return utf8(row.glyph);
        return localizedText(localize_, std::string(row.name));
    }
    return upperCaseText(*c);
}

namespace {

// The expansion is stored as UTF-16 and encoded unit by unit, so it must not contain surrogate
// pairs.
struct FullUpperCase {
    char16_t character;
    std::u16string_view upper;
};
// The characters of the Basic Multilingual Plane whose upper case is more than one
// character, whatever the language (Unicode's unconditional special casings).
// clang-format off
constexpr FullUpperCase kFullUpperCases[] = {
    {0x00DF, u"\u0053\u0053"},        {0x0149, u"\u02BC\u004E"},        {0x01F0, u"\u004A\u030C"},
    {0x0390, u"\u0399\u0308\u0301"}, {0x03B0, u"\u03A5\u0308\u0301"}, {0x0587, u"\u0535\u0552"},
    {0x1E96, u"\u0048\u0331"},        {0x1E97, u"\u0054\u0308"},        {0x1E98, u"\u0057\u030A"},
    {0x1E99, u"\u0059\u030A"},        {0x1E9A, u"\u0041\u02BE"},        {0x1F50, u"\u03A5\u0313"},
    {0x1FB3, u"\u0391\u0399"},        {0x1FC3, u"\u0397\u0399"},        {0x1FF3, u"\u03A9\u0399"},
    {0xFB00, u"\u0046\u0046"},        {0xFB01, u"\u0046\u0049"},        {0xFB02, u"\u0046\u004C"},
    {0xFB03, u"\u0046\u0046\u0049"}, {0xFB04, u"\u0046\u0046\u004C"}, {0xFB05, u"\u0053\u0054"},
    {0xFB06, u"\u0053\u0054"},        {0xFB13, u"\u0544\u0546"},        {0xFB14, u"\u0544\u0535"},
    {0xFB15, u"\u0544\u053B"},        {0xFB16, u"\u054E\u0546"},        {0xFB17, u"\u0544\u053D"},
};
// clang-format on

}  // namespace

// The expansions are tried first because the simple mapping yields one unit at most. For example
// 0xFB03 matches a row and becomes the three letters "FFI", while 0x00E9 matches none and becomes
// "É" through `upperCase`.
std::string KeyCodeTranslator::upperCaseText(char16_t unit) {
    for (const FullUpperCase& row : kFullUpperCases) {
        if (row.character != unit) continue;
        std::string text;
        for (char16_t u : row.upper) text += utf8(u);
        return text;
    }
    return utf8(upperCase(unit));
}

std::string KeyCodeTranslator::utf8(char16_t unit) {
    std::string out;
    auto u = static_cast<std::uint32_t>(unit);
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        // Two bytes carry 5 and 6 bits: 0x00DF gives 0xC3 0x9F.
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u >= 0xD800 && u <= 0xDFFF) {
        // Half of a surrogate pair is no character by itself, and encoding it would make invalid
        // UTF-8.
        return {};
    } else {
        // Three bytes carry 4, 6 and 6 bits: 0x2191 gives 0xE2 0x86 0x91.
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

char16_t KeyCodeTranslator::upperCase(char16_t unit) {
    if (unit >= u'a' && unit <= u'z') return static_cast<char16_t>(unit - u'a' + u'A');
    if (unit < 0x80) return unit;
    // glibc's built-in C.UTF-8 locale carries the Unicode case tables.
    static locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!unicode) return unit;
    wint_t upper = towupper_l(static_cast<wint_t>(unit), unicode);
    // A result beyond 16 bits would be cut to a different character, so the original is kept.
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

// The fixed codes are decided before the layout is asked, so they look the same under every layout
// and even when it has no character for them.
std::string KeyCodeTranslator::displayName(std::uint16_t keyCode) const {
    switch (keyCode) {
        case 49:
            return "___";
        case 76:
            return "\u2305";
        case 123:
            return "\u2190";
        case 124:
            return "\u2192";
        case 125:
            return "\u2193";
        case 126:
            return "\u2191";
        default:
            return stringForKeyCode(keyCode, 0);
    }
}

}  // namespace kivrel
