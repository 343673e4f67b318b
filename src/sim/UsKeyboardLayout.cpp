/*
 * Finds the character for a virtual key code by searching a fixed table from the front. The table
 * holds printable characters, control codes for keys such as Return and Tab, and private-use
 * values for the arrows and some navigation keys. Nothing is kept between calls.
 */
#include "sim/UsKeyboardLayout.h"

#include <array>

#include "base/VirtualKeyCode.h"

namespace kivrel {

namespace {

// The pairing works in one direction only: the digit row and the keypad both give u'1', and F1 to
// F20 all share 0x0010. Code that must tell such keys apart has to compare key codes, not
// characters.
struct KeyCharacter {
    std::uint16_t keyCode;
    char16_t character;
};

// clang-format off
constexpr std::array kUsLayout = std::to_array<KeyCharacter>({
    {vk::A, u'a'}, {vk::S, u's'}, {vk::D, u'd'}, {vk::F, u'f'}, {vk::H, u'h'}, {vk::G, u'g'},
    {vk::Z, u'z'}, {vk::X, u'x'}, {vk::C, u'c'}, {vk::V, u'v'}, {vk::IsoSection, u'<'},
    {vk::B, u'b'}, {vk::Q, u'q'}, {vk::W, u'w'}, {vk::E, u'e'}, {vk::R, u'r'}, {vk::Y, u'y'},
    {vk::T, u't'}, {vk::Num1, u'1'}, {vk::Num2, u'2'}, {vk::Num3, u'3'}, {vk::Num4, u'4'},
    {vk::Num6, u'6'}, {vk::Num5, u'5'}, {vk::Equal, u'='}, {vk::Num9, u'9'},
    {vk::Num7, u'7'}, {vk::Minus, u'-'}, {vk::Num8, u'8'}, {vk::Num0, u'0'},
    {vk::RightBracket, u']'}, {vk::O, u'o'}, {vk::U, u'u'}, {vk::LeftBracket, u'['},
    {vk::I, u'i'}, {vk::P, u'p'}, {vk::Return, 0x000D}, {vk::L, u'l'}, {vk::J, u'j'},
    {vk::Quote, u'\''}, {vk::K, u'k'}, {vk::Semicolon, u';'}, {vk::Backslash, u'\\'},
    {vk::Comma, u','}, {vk::Slash, u'/'}, {vk::N, u'n'}, {vk::M, u'm'}, {vk::Period, u'.'},
    {vk::Tab, 0x0009}, {vk::Space, u' '}, {vk::Grave, u'`'}, {vk::Delete, 0x0008},
    {vk::Escape, 0x001B}, {vk::KeypadDecimal, u'.'}, {vk::KeypadMultiply, u'*'},
    {vk::KeypadPlus, u'+'}, {vk::KeypadDivide, u'/'}, {vk::KeypadEnter, 0x0003},
    {vk::KeypadMinus, u'-'}, {vk::KeypadEquals, u'='}, {vk::Keypad0, u'0'},
    {vk::Keypad1, u'1'}, {vk::Keypad2, u'2'}, {vk::Keypad3, u'3'}, {vk::Keypad4, u'4'},
    {vk::Keypad5, u'5'}, {vk::Keypad6, u'6'}, {vk::Keypad7, u'7'}, {vk::Keypad8, u'8'},
    {vk::Keypad9, u'9'}, {vk::F1, 0x0010}, {vk::F2, 0x0010}, {vk::F3, 0x0010},
    {vk::F4, 0x0010}, {vk::F5, 0x0010}, {vk::F6, 0x0010}, {vk::F7, 0x0010},
    {vk::F8, 0x0010}, {vk::F9, 0x0010}, {vk::F10, 0x0010}, {vk::F11, 0x0010},
    {vk::F12, 0x0010}, {vk::F13, 0x0010}, {vk::F14, 0x0010}, {vk::F15, 0x0010},
    {vk::F16, 0x0010}, {vk::F17, 0x0010}, {vk::F18, 0x0010}, {vk::F19, 0x0010},
    {vk::F20, 0x0010}, {vk::Help, 0xF746}, {vk::Home, 0xF729}, {vk::PageUp, 0xF72C},
    {vk::ForwardDelete, 0x007F}, {vk::End, 0xF72B}, {vk::PageDown, 0xF72D},
    {vk::LeftArrow, 0xF702}, {vk::RightArrow, 0xF703}, {vk::DownArrow, 0xF701},
    {vk::UpArrow, 0xF700},
});
// clang-format on

}  // namespace

// The key code is the only input, so modifiers play no part: the A key gives u'a' even while Shift
// is held.
std::optional<char16_t> UsKeyboardLayout::characterForKeyCode(std::uint16_t keyCode) {
    // The first match wins, so a second entry for the same key code would have no effect.
    for (const KeyCharacter& k : kUsLayout)
        if (k.keyCode == keyCode) return k.character;
    // A key code the table does not list has no character, which callers must tell apart from a
    // control code.
    return std::nullopt;
}

}  // namespace kivrel
