#pragma once

#include <cstdint>

#include "platform/KeyTapList.h"
#include "platform/KeyboardTaps.h"

namespace kivrel {

/// How the keys reach the taps of a Wayland desktop where the agent hears a chord the
/// desktop binds for it (a command key with the activation modifiers) and, once a
/// selection is up, the keys of its own focused window (the overlay's): the modifiers
/// held as the taps know them, a chord's key (pressed and let go at once), the window's
/// keys and its focus. When the window loses the keyboard the modifiers count as
/// released: nothing would tell their release any more.
class WindowFocusKeys {
public:
    explicit WindowFocusKeys(KeyTapList& taps) : taps_(taps) {}

    /// A bound chord was pressed: the modifiers it holds (event flags) count as pressed
    /// if the taps did not know them (they went down while another window had the
    /// keyboard, or stayed down after a selection), then its key goes down and up.
    void chord(std::uint16_t keyCode, std::uint32_t flags, double time = -1);
    /// A key event of one of the agent's windows, with the modifiers held before it; a
    /// modifier key's event changes the modifiers by its own flag.
    void windowKey(const KeyEvent& event, bool isModifierKey, std::uint32_t modifierFlag);
    /// One of the agent's windows got the keyboard (`flags` held now) or lost it.
    void windowFocus(bool focused, std::uint32_t flags);
    /// The modifiers held change (or are told again, when a modal panel kept them back).
    void changeFlags(std::uint32_t flags, double time = -1);

    std::uint32_t heldFlags() const { return flags_; }

private:
    KeyTapList& taps_;
    std::uint32_t flags_ = 0;
};

}  // namespace kivrel
