/*
 * Translates key codes by searching one table of pairs in either direction. A check at compile
 * time keeps both columns free of duplicates, so a code from the table survives the way there and
 * back. A second, small table is searched just on the way from evdev, for codes that share a
 * virtual key with a row of the first. The X functions wrap the evdev ones and add or subtract the
 * fixed offset.
 */
#include "linux/EvdevKeyMap.h"

#include <linux/input-event-codes.h>

#include <array>

#include "base/VirtualKeyCode.h"

namespace kivrel {

namespace {

// One row of either table: two codes for the same key position.
struct KeyPair {
    std::uint16_t virtualKey;
    std::uint16_t evdev;
};

// One row per key. Where a PC keyboard has a key in the place of a Mac key with
// another name, they share a row (Insert sits where Help is, Num Lock where Clear is).
// clang-format off
constexpr std::array kKeys = std::to_array<KeyPair>({
    {vk::A, KEY_A}, {vk::S, KEY_S}, {vk::D, KEY_D}, {vk::F, KEY_F}, {vk::H, KEY_H},
    {vk::G, KEY_G}, {vk::Z, KEY_Z}, {vk::X, KEY_X}, {vk::C, KEY_C}, {vk::V, KEY_V},
    {vk::IsoSection, KEY_102ND}, {vk::B, KEY_B}, {vk::Q, KEY_Q}, {vk::W, KEY_W},
    {vk::E, KEY_E}, {vk::R, KEY_R}, {vk::Y, KEY_Y}, {vk::T, KEY_T},
    {vk::Num1, KEY_1}, {vk::Num2, KEY_2}, {vk::Num3, KEY_3}, {vk::Num4, KEY_4},
    {vk::Num6, KEY_6}, {vk::Num5, KEY_5}, {vk::Equal, KEY_EQUAL}, {vk::Num9, KEY_9},
    {vk::Num7, KEY_7}, {vk::Minus, KEY_MINUS}, {vk::Num8, KEY_8}, {vk::Num0, KEY_0},
    {vk::RightBracket, KEY_RIGHTBRACE}, {vk::O, KEY_O}, {vk::U, KEY_U},
    {vk::LeftBracket, KEY_LEFTBRACE}, {vk::I, KEY_I}, {vk::P, KEY_P},
    {vk::Return, KEY_ENTER}, {vk::L, KEY_L}, {vk::J, KEY_J}, {vk::Quote, KEY_APOSTROPHE},
    {vk::K, KEY_K}, {vk::Semicolon, KEY_SEMICOLON}, {vk::Backslash, KEY_BACKSLASH},
    {vk::Comma, KEY_COMMA}, {vk::Slash, KEY_SLASH}, {vk::N, KEY_N}, {vk::M, KEY_M},
    {vk::Period, KEY_DOT}, {vk::Tab, KEY_TAB}, {vk::Space, KEY_SPACE},
    {vk::Grave, KEY_GRAVE}, {vk::Delete, KEY_BACKSPACE}, {vk::Escape, KEY_ESC},
    {vk::RightCommand, KEY_RIGHTMETA}, {vk::Command, KEY_LEFTMETA},
    {vk::Shift, KEY_LEFTSHIFT}, {vk::CapsLock, KEY_CAPSLOCK}, {vk::Option, KEY_LEFTALT},
    {vk::Control, KEY_LEFTCTRL}, {vk::RightShift, KEY_RIGHTSHIFT},
    {vk::RightOption, KEY_RIGHTALT}, {vk::RightControl, KEY_RIGHTCTRL},
    {vk::Function, KEY_FN}, {vk::KeypadDecimal, KEY_KPDOT},
    {vk::KeypadMultiply, KEY_KPASTERISK}, {vk::KeypadPlus, KEY_KPPLUS},
    {vk::KeypadClear, KEY_NUMLOCK}, {vk::VolumeUp, KEY_VOLUMEUP},
    {vk::VolumeDown, KEY_VOLUMEDOWN}, {vk::Mute, KEY_MUTE},
    {vk::KeypadDivide, KEY_KPSLASH}, {vk::KeypadEnter, KEY_KPENTER},
    {vk::KeypadMinus, KEY_KPMINUS}, {vk::KeypadEquals, KEY_KPEQUAL},
    {vk::Keypad0, KEY_KP0}, {vk::Keypad1, KEY_KP1}, {vk::Keypad2, KEY_KP2},
    {vk::Keypad3, KEY_KP3}, {vk::Keypad4, KEY_KP4}, {vk::Keypad5, KEY_KP5},
    {vk::Keypad6, KEY_KP6}, {vk::Keypad7, KEY_KP7}, {vk::Keypad8, KEY_KP8},
    {vk::Keypad9, KEY_KP9}, {vk::JisYen, KEY_YEN}, {vk::JisUnderscore, KEY_RO},
    {vk::JisKeypadComma, KEY_KPJPCOMMA}, {vk::JisEisu, KEY_MUHENKAN},
    {vk::JisKana, KEY_HENKAN},
    {vk::F1, KEY_F1}, {vk::F2, KEY_F2}, {vk::F3, KEY_F3}, {vk::F4, KEY_F4},
    {vk::F5, KEY_F5}, {vk::F6, KEY_F6}, {vk::F7, KEY_F7}, {vk::F8, KEY_F8},
    {vk::F9, KEY_F9}, {vk::F10, KEY_F10}, {vk::F11, KEY_F11}, {vk::F12, KEY_F12},
    {vk::F13, KEY_F13}, {vk::F14, KEY_F14}, {vk::F15, KEY_F15}, {vk::F16, KEY_F16},
    {vk::F17, KEY_F17}, {vk::F18, KEY_F18}, {vk::F19, KEY_F19}, {vk::F20, KEY_F20},
    {vk::Help, KEY_INSERT}, {vk::Home, KEY_HOME}, {vk::PageUp, KEY_PAGEUP},
    {vk::ForwardDelete, KEY_DELETE}, {vk::End, KEY_END}, {vk::PageDown, KEY_PAGEDOWN},
    {vk::LeftArrow, KEY_LEFT}, {vk::RightArrow, KEY_RIGHT}, {vk::DownArrow, KEY_DOWN},
    {vk::UpArrow, KEY_UP},
});
// clang-format on

constexpr bool isBijective() {
    // Compares each row with the rows after it, in both columns. It runs in the compiler, so the
    // quadratic cost is not paid at run time.
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        for (std::size_t j = i + 1; j < kKeys.size(); ++j)
            if (kKeys[i].virtualKey == kKeys[j].virtualKey || kKeys[i].evdev == kKeys[j].evdev)
                return false;
    return true;
}
// Without this a repeated code would go unnoticed: the searches stop at the first match, so the
// later row could not be reached from that side. A new row that reuses a code stops the build
// here.
static_assert(isBijective(), "each virtual key and each evdev code appears once");

// Keys that only exist on the evdev side and name the same position as a virtual key.
// clang-format off
constexpr std::array kEvdevAliases = std::to_array<KeyPair>({
    {vk::Help, KEY_HELP},
});
// clang-format on

}  // namespace

// The aliases are left out here, so vk::Help gives KEY_INSERT and not KEY_HELP. A key without a
// row gives nothing.
std::optional<std::uint16_t> EvdevKeyMap::evdevForVirtualKey(std::uint16_t virtualKey) {
    for (const KeyPair& k : kKeys)
        if (k.virtualKey == virtualKey) return k.evdev;
    return std::nullopt;
}

std::optional<std::uint16_t> EvdevKeyMap::virtualKeyForEvdev(std::uint16_t evdev) {
    for (const KeyPair& k : kKeys)
        if (k.evdev == evdev) return k.virtualKey;
    // Reached when the main table has no such code. The way back differs for an alias: KEY_HELP
    // gives vk::Help, which in turn gives KEY_INSERT.
    for (const KeyPair& k : kEvdevAliases)
        if (k.evdev == evdev) return k.virtualKey;
    return std::nullopt;
}

// KEY_A is 30, so vk::A gives the X keycode 38. A key without an evdev code has no X keycode
// either.
std::optional<std::uint32_t> EvdevKeyMap::xKeycodeForVirtualKey(std::uint16_t virtualKey) {
    auto evdev = evdevForVirtualKey(virtualKey);
    if (!evdev) return std::nullopt;
    return *evdev + kXKeycodeOffset;
}

std::optional<std::uint16_t> EvdevKeyMap::virtualKeyForXKeycode(std::uint32_t xKeycode) {
    // Below 8 the unsigned subtraction would wrap round to a huge number. Far above 0xFFFF the
    // cast would drop the high bits: 65574 less 8 is 65566, which would be cut to 30 and pass for
    // KEY_A.
    if (xKeycode < kXKeycodeOffset || xKeycode > 0xFFFF) return std::nullopt;
    // 38 becomes 30 and gives vk::A; 8 becomes 0, which has no row and gives nothing.
    return virtualKeyForEvdev(static_cast<std::uint16_t>(xKeycode - kXKeycodeOffset));
}

}  // namespace kivrel
