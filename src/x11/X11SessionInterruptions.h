#pragma once

#include "platform/SessionInterruptions.h"
#include "x11/XcbConnection.h"

namespace kivrel {

/// What the X server tells of a session taken away from a selection: the screen saver
/// turning on (MIT-SCREEN-SAVER; screen lockers start with it), and a mouse button
/// pressed anywhere (raw button events of the X Input extension, which come whoever
/// grabs the pointer; the wheel's buttons 4 to 7 scroll and count not). Selected on the
/// server only while watched.
class X11SessionInterruptions : public SessionInterruptions {
public:
    explicit X11SessionInterruptions(XcbConnection& connection);

    void watch(Handler handler) override;
    void stopWatching() override;

private:
    void select(bool watching);
    void handle(const xcb_generic_event_t* event);

    XcbConnection& x_;
    Handler handler_;
    std::uint8_t screenSaverEvent_ = 0;  // 0: no screen saver extension
    std::uint8_t xinputOpcode_ = 0;      // 0: no X Input 2
};

}  // namespace kivrel
