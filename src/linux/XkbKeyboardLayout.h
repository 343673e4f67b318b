#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/FollowedKeyboardLayout.h"

struct xkb_context;
struct xkb_keymap;

namespace kivrel {

/// Key names under an xkbcommon keymap. The keymap is compiled from layout names
/// without a display (tests use "us", "de", "fr"), or handed over by the X platform
/// from the live keyboard, and replaced whenever the layout changes.
class XkbKeyboardLayout : public FollowedKeyboardLayout {
public:
    /// Compiles a keymap from RMLVO names; nothing when xkbcommon cannot compile it.
    /// The name of the keysym a key types without modifiers under the session's default
    /// layout (the environment's `XKB_DEFAULT_*`), as compositors name keys in their
    /// bindings ("Right", "slash"); nothing for a key it does not know.
    static std::optional<std::string> defaultSymbolName(std::uint16_t keyCode);
    static std::unique_ptr<XkbKeyboardLayout> fromNames(const std::string& layout,
                                                        const std::string& variant = {},
                                                        const std::string& model = "pc105",
                                                        const std::string& options = {});

    /// The layout whose description is this (as xkbcommon names a keymap's layouts, and
    /// sway's `get_inputs` reports them: "German", "German (no dead keys)"), found in
    /// xkeyboard-config's catalogue (`rules/evdev.lst`); nothing when none is.
    static std::unique_ptr<XkbKeyboardLayout> fromDescription(const std::string& description);

    /// Takes a reference to the keymap.
    explicit XkbKeyboardLayout(xkb_keymap* keymap);
    ~XkbKeyboardLayout() override;
    XkbKeyboardLayout(const XkbKeyboardLayout&) = delete;
    XkbKeyboardLayout& operator=(const XkbKeyboardLayout&) = delete;

    /// Follows a change of keymap (takes a reference) or of the layout group in use.
    void setKeymap(xkb_keymap* keymap);
    void setLayoutIndex(unsigned layoutIndex) { layoutIndex_ = layoutIndex; }

    std::optional<char16_t> characterForKeyCode(std::uint16_t keyCode) override;
    /// The name of the keysym the key types without modifiers ("Right", "slash", "minus").
    std::optional<std::string> symbolName(std::uint16_t keyCode) const;

private:
    xkb_keymap* keymap_ = nullptr;
    unsigned layoutIndex_ = 0;
};

}  // namespace kivrel
