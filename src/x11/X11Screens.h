#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Screens.h"
#include "x11/XcbConnection.h"

namespace kivrel {

/// The screens of an X11 display: the RandR monitors, the primary one first as the
/// main screen; the whole root window when RandR has none. The environment variable
/// KIVREL_SCREENS ("x,y,width,height;..." in root coordinates, main screen first)
/// overrides them, so tests can have several screens on one virtual display.
class X11Screens : public Screens {
public:
    explicit X11Screens(XcbConnection& connection) : x_(connection) {}

    float mainScreenHeight() override;
    std::vector<Rect> screenFrames() override;

    /// The monitors in root coordinates (top-left origin), main screen first.
    std::vector<Rect> monitors();
    /// Parses the override; nothing when the text is not a list of rectangles.
    static std::optional<std::vector<Rect>> parseOverride(const std::string& text);

private:
    std::vector<Rect> readMonitors();

    XcbConnection& x_;
    // The monitors as read in the connection's current turn.
    std::uint64_t monitorsTurn_ = 0;
    std::vector<Rect> monitors_;
};

}  // namespace kivrel
