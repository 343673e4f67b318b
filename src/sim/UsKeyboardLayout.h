#pragma once

#include "platform/KeyboardLayout.h"

namespace kivrel {

/// A fixed US keyboard layout for the simulated desktop.
class UsKeyboardLayout : public KeyboardLayout {
public:
    std::optional<char16_t> characterForKeyCode(std::uint16_t keyCode) override;
};

}  // namespace kivrel
