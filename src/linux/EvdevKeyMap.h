#pragma once

#include <cstdint>
#include <optional>

namespace kivrel {

/// Maps our positional virtual key codes to the kernel's evdev key codes and back,
/// for a full-size keyboard. X keycodes are evdev codes plus 8.
class EvdevKeyMap {
public:
    static std::optional<std::uint16_t> evdevForVirtualKey(std::uint16_t virtualKey);
    static std::optional<std::uint16_t> virtualKeyForEvdev(std::uint16_t evdev);

    static std::optional<std::uint32_t> xKeycodeForVirtualKey(std::uint16_t virtualKey);
    static std::optional<std::uint16_t> virtualKeyForXKeycode(std::uint32_t xKeycode);

    static constexpr std::uint32_t kXKeycodeOffset = 8;
};

}  // namespace kivrel
