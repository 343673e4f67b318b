#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kivrel {

/// The key bindings the agent installs in sway while it runs, and what sway's binding
/// events mean. Every binding runs a `nop` command that names what it stands for, so
/// sway does nothing with it but tell its subscribers:
///
///     nop kivrel flags        one activation modifier pressed while the others are held
///                             (Ctrl+Alt_L, Mod1+Control_R, ...): the modifiers went down
///     nop kivrel key CODE     a command key (virtual key code CODE) with the activation
///                             modifiers held
///
/// Bindings name keys by their symbol under the session's default layout
/// (XKB_DEFAULT_LAYOUT), with --no-repeat: sway tells each press once.
class SwayBindings {
public:
    /// What a binding event stands for.
    struct Event {
        enum Kind { kFlags, kKey } kind = kFlags;
        std::uint16_t keyCode = 0;
        /// The modifiers held once the binding's key is down, as event flags.
        std::uint32_t flags = 0;
    };

    /// The `bindsym` commands for the activation modifiers (event flags) and the
    /// command keys (virtual key codes); keys without a symbol are left out.
    static std::vector<std::string> bindings(std::uint32_t flags,
                                             const std::vector<std::int32_t>& keys);
    /// The commands that remove them again.
    static std::vector<std::string> unbindings(const std::vector<std::string>& bindings);
    /// Reads a binding event; nothing when it is not one of ours.
    static std::optional<Event> read(const nlohmann::json& event);

    /// The keysym name of the key with this virtual key code under the default layout.
    static std::optional<std::string> symbolOf(std::uint16_t keyCode);
};

}  // namespace kivrel
