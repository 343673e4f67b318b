#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kivrel {

/// The key bindings the agent installs in sway while it runs, and what sway's binding
/// events mean. Every binding runs a `nop` command that names what it stands for, so
/// sway does nothing with it but tell its subscribers:
///
///     nop kivrel flags         one activation modifier pressed while the others are held
///                              (Ctrl+Alt_L, Mod1+Control_R, ...): the modifiers went down
///     nop kivrel release       its `--release` twin: one of them went up again with no
///                              other key pressed in between (the tap of a double tap)
///     nop kivrel key CODE      a command key (virtual key code CODE) with the activation
///                              modifiers held; repeated while the key is held
///     nop kivrel keyup CODE    its `--release` twin: that key (or a modifier) went up
///
/// Keys are bound by the symbol they type under sway's own layout (`symbolOf`): the
/// settings store a key's place on the keyboard, and on a German layout the under key's
/// place types a minus. Not by key code (`bindcode`): sway matches key codes of every
/// keyboard, and a virtual keyboard that brings a keymap of its own (wtype, on-screen
/// keyboards) numbers its keys otherwise: its first key has Escape's code.
/// Bare modifiers are bound only while `modifiersAlone` is asked: those bindings take
/// the second modifier's press and release from every client.
class SwayBindings {
public:
    /// What a binding event stands for.
    struct Event {
        enum Kind { kFlags, kRelease, kKey, kKeyUp } kind = kFlags;
        std::uint16_t keyCode = 0;
        /// The modifiers held once the binding's key is down, as event flags.
        std::uint32_t flags = 0;
    };
    /// The keysym name a key (virtual key code) types without modifiers under sway's
    /// layout; nothing for a key it does not know.
    using SymbolOf = std::function<std::optional<std::string>(std::uint16_t)>;

    /// The binding commands for the activation modifiers (event flags) and the command
    /// keys (virtual key codes); keys without a symbol are left out.
    static std::vector<std::string> bindings(std::uint32_t flags,
                                             const std::vector<std::int32_t>& keys,
                                             const SymbolOf& symbolOf, bool modifiersAlone);
    /// The commands that remove them again.
    static std::vector<std::string> unbindings(const std::vector<std::string>& bindings);
    /// Reads a binding event; nothing when it is not one of ours.
    static std::optional<Event> read(const nlohmann::json& event);

    /// The keysym name of the key with this virtual key code under the default layout.
    static std::optional<std::string> symbolOf(std::uint16_t keyCode);
};

}  // namespace kivrel
