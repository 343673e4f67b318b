#pragma once

#include <cstdint>
#include <optional>

#include "linux/XkbKeyboardLayout.h"
#include "platform/KeyboardLayout.h"
#include "x11/XcbConnection.h"

struct xkb_context;

namespace kivrel {

/// Key names under the keymap an X server uses now. The keymap is read from the core
/// keyboard and read again when XKB reports a new keyboard or map; the layout group
/// follows XKB's state notifications.
class X11KeyboardLayout : public KeyboardLayout {
public:
    /// With `listen`, selects the XKB notifications it needs on the connection and
    /// follows them itself (a connection that only names keys). Without, its owner
    /// selects them and hands them to `follow`.
    X11KeyboardLayout(XcbConnection& connection, bool listen);
    ~X11KeyboardLayout() override;
    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;

    std::optional<char16_t> characterForKeyCode(std::uint16_t keyCode) override;

    /// Follows an XKB notification: a new keyboard or map is read again, a state change
    /// takes its layout group. Other events are left alone.
    void follow(const xcb_generic_event_t* event);

private:
    void loadKeymap();

    XcbConnection& x_;
    xkb_context* context_ = nullptr;
    std::int32_t deviceID_ = -1;
    XkbKeyboardLayout layout_{nullptr};
};

}  // namespace kivrel
