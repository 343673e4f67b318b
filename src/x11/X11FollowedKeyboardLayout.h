#pragma once

#include <memory>

#include "platform/FollowedKeyboardLayout.h"
#include "x11/X11KeyboardLayout.h"
#include "x11/XcbConnection.h"

namespace kivrel {

/// The display's keymap on a connection of its own that listens to nothing else (the
/// preferences name keys by it while they are open).
class X11FollowedKeyboardLayout : public FollowedKeyboardLayout {
public:
    /// On $DISPLAY; nothing when it cannot be reached.
    static std::unique_ptr<X11FollowedKeyboardLayout> open();
    explicit X11FollowedKeyboardLayout(std::unique_ptr<XcbConnection> connection);

    std::optional<char16_t> characterForKeyCode(std::uint16_t keyCode) override {
        return layout_.characterForKeyCode(keyCode);
    }
    int eventDescriptor() const override { return x_->fd(); }
    bool dispatch() override;

private:
    std::unique_ptr<XcbConnection> x_;
    X11KeyboardLayout layout_;
};

}  // namespace kivrel
