#pragma once

#include <cstdint>
#include <optional>

namespace kivrel {

/// The keyboard layout in use, as key names need it.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;

    /// What the key with this virtual key code types without modifiers under the
    /// layout in use: one UTF-16 code unit, or nothing (a dead key, a key that types
    /// no character, or a key the layout does not have). Arrow and navigation keys
    /// give the function-key characters (0xF700 ...), function keys 0x0010, the
    /// return key 0x000D and the keypad's enter key 0x0003.
    virtual std::optional<char16_t> characterForKeyCode(std::uint16_t keyCode) = 0;
};

}  // namespace kivrel
