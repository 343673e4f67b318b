#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "linux/XkbKeyboardLayout.h"
#include "sway/SwayIpc.h"

namespace kivrel {

/// The keyboard layout sway itself uses: the active layout of the first keyboard
/// `get_inputs` lists whose description (`xkb_active_layout_name`, "German")
/// xkeyboard-config's catalogue names; the session's default layout (`XKB_DEFAULT_*`)
/// until sway names one. A virtual keyboard's keymap of its own has no such name and
/// changes nothing.
class SwayKeymap {
public:
    SwayKeymap() : layout_(XkbKeyboardLayout::fromNames("")) {}

    /// Asks sway (`get_inputs`) and follows what it says; answers whether the layout
    /// changed.
    bool read(SwayIpc& ipc);
    /// Follows the keyboards `get_inputs` reported; answers whether the layout changed.
    bool follow(const nlohmann::json& inputs);

    std::optional<char16_t> characterForKeyCode(std::uint16_t keyCode) const {
        return layout_ ? layout_->characterForKeyCode(keyCode) : std::nullopt;
    }
    /// The keysym name the key types without modifiers.
    std::optional<std::string> symbolName(std::uint16_t keyCode) const;
    /// The layout's description; empty for the session's default.
    const std::string& layoutName() const { return name_; }

private:
    std::unique_ptr<XkbKeyboardLayout> layout_;
    std::string name_;
};

}  // namespace kivrel
