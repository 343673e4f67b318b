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
    X11Screens(const X11Screens&) = delete;
    X11Screens& operator=(const X11Screens&) = delete;

    float mainScreenHeight() override;
    std::vector<Rect> screenFrames() override;

    /// The monitors in root coordinates (top-left origin), main screen first.
    std::vector<Rect> monitors();
    /// Parses the override; nothing when the text is not a list of rectangles.
    static std::optional<std::vector<Rect>> parseOverride(const std::string& text);

private:
    std::vector<Rect> readMonitors();
    /// While the connection keeps answers, the monitors read stay until RandR tells of
    /// a change (rare: no wake-ups of the idle agent).
    void followChanges();

    XcbConnection& x_;
    // The monitors as read in the connection's current turn.
    std::uint64_t monitorsTurn_ = 0;
    std::vector<Rect> monitors_;
    bool following_ = false;
    bool changed_ = true;
};

}  // namespace kivrel
