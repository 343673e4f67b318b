#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/Localizer.h"
#include "platform/KeyboardLayout.h"

namespace kivrel {

/// Names keys for the user: the name of a virtual key code is what the key types
/// without modifiers under the current layout, upper-cased, except for the keys of
/// the special-key table, which get a glyph or a name.
class KeyCodeTranslator {
public:
    /// Looks a name up in the running program's translations; an empty answer means
    /// there is none, and the English name is used.

    struct SpecialKey {
        char16_t character;
        std::string_view name;
        char16_t glyph;  // 0 for none
    };
    /// Searched in order; the first row whose character matches wins.
    static const std::array<SpecialKey, 24> kSpecialKeys;

    explicit KeyCodeTranslator(KeyboardLayout& layout, Localizer localize = {});

    /// The display name of a key. The modifier flags are accepted and ignored: a key is
    /// always named by what it types without modifiers. Never fails: a key the layout
    /// does not translate is named "".
    std::string stringForKeyCode(std::uint16_t keyCode, std::uint32_t modifierFlags) const;
    /// How a key is shown to the user: the arrows as arrows, space as "___" and keypad
    /// Enter as "⌅"; every other key by its name.
    std::string displayName(std::uint16_t keyCode) const;

    /// UTF-8 text of one UTF-16 code unit ("" for a lone surrogate).
    static std::string utf8(char16_t unit);
    /// Upper case of one UTF-16 code unit (Unicode simple case mapping).
    static char16_t upperCase(char16_t unit);
    /// UTF-8 text of the full upper case of one UTF-16 code unit: the characters whose
    /// upper case is longer than one character become it ("ß" becomes "SS").
    static std::string upperCaseText(char16_t unit);

private:
    KeyboardLayout& layout_;
    Localizer localize_;
};

}  // namespace kivrel
