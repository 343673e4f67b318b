#pragma once

#include <optional>

#include "base/Color.h"
#include "base/Rect.h"

namespace kivrel {

/// The settings host as a pane sees it: its window, its application and the shared
/// colour panel. Frames are in Kivrel's bottom-left screen space.
class PreferencesHost {
public:
    virtual ~PreferencesHost() = default;
    /// The frame of the window that shows the pane.
    virtual Rect windowFrame() = 0;
    /// Brings the host in front of every other application.
    virtual void activateIgnoringOtherApps() = 0;
    /// Ends the host once the current event is handled.
    virtual void terminate() = 0;
    /// The shared colour panel's height, and moving it (without showing it).
    virtual float colorPanelHeight() = 0;
    virtual void setColorPanelOrigin(const Point& origin) = 0;
    /// Shows the shared colour panel where it was put, with that colour, and waits for the
    /// user: the colour chosen, nothing when the panel was cancelled.
    virtual std::optional<Color> chooseColor(const Color& current) = 0;
};

}  // namespace kivrel
