#pragma once

#include <memory>

#include "platform/DesktopSession.h"
#include "x11/X11Applications.h"
#include "x11/X11Keyboard.h"
#include "x11/X11Screens.h"
#include "x11/X11SessionInterruptions.h"
#include "x11/X11WindowList.h"
#include "x11/XcbConnection.h"

namespace kivrel {

/// The agent on an X11 session: one connection to the X server for every service; the
/// overlay over the selected window; the tutorial's windows named through WM_CLASS and
/// brought forward as a pager would. Grabs go with the connection, so the end undoes
/// nothing.
class X11Session : public DesktopSession {
public:
    /// Connects to $DISPLAY; nothing, with the reason, when it cannot.
    static std::unique_ptr<X11Session> open(std::string& error, Log log = {});
    /// On a connection already made.
    X11Session(std::unique_ptr<XcbConnection> connection, Log log);

    const DesktopServices& services() const override { return services_; }
    OverlayPlacement overlayPlacement() const override {
        return OverlayPlacement::kOverSelectedWindow;
    }
    bool overlayTranslucent() override { return x_->hasCompositingManager(); }
    void connect(Hooks hooks) override;
    std::vector<int> eventDescriptors() const override { return {x_->fd()}; }
    State dispatch() override;
    State beforeSleep() override;
    void nameOwnWindow(std::uint32_t window, const std::string& title) override;
    void bringOwnWindowForward(std::uint32_t window, const std::string& title) override;
    bool placeOwnWindow(std::uint32_t, const std::string&, const Rect&) override { return false; }
    void ownWindowKey(const KeyEvent&, bool, std::uint32_t) override {}
    void ownWindowFocus(bool, std::uint32_t) override {}
    void end() override {}

    XcbConnection& connection() { return *x_; }

private:
    std::unique_ptr<XcbConnection> x_;
    X11WindowList windowList_;
    X11Screens screens_;
    X11Keyboard keyboard_;
    X11Applications applications_;
    X11SessionInterruptions interruptions_;
    DesktopServices services_;
};

}  // namespace kivrel
