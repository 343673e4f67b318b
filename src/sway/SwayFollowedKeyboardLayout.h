#pragma once

#include <memory>

#include "platform/FollowedKeyboardLayout.h"
#include "sway/SwayIpc.h"
#include "sway/SwayKeymap.h"

namespace kivrel {

/// Sway's own keyboard layout for the preferences (a process of their own): read with
/// `get_inputs` on one connection, read again whenever the other, subscribed to `input`
/// events, hears that a keyboard or its layout changed.
class SwayFollowedKeyboardLayout : public FollowedKeyboardLayout {
public:
    /// On $SWAYSOCK; the session's default layout when sway cannot be reached.
    static std::unique_ptr<FollowedKeyboardLayout> open();
    SwayFollowedKeyboardLayout(std::unique_ptr<SwayIpc> requests, std::unique_ptr<SwayIpc> events);

    std::optional<char16_t> characterForKeyCode(std::uint16_t keyCode) override {
        return keymap_.characterForKeyCode(keyCode);
    }
    int eventDescriptor() const override { return events_->fd(); }
    bool dispatch() override;

private:
    std::unique_ptr<SwayIpc> requests_;
    std::unique_ptr<SwayIpc> events_;
    SwayKeymap keymap_;
};

}  // namespace kivrel
