#pragma once

#include "base/Rect.h"

namespace kivrel {

class TBXTransparentWindow;

/// Puts the overlay on screen: draws the window and its tree of views as they are.
/// The platform implements it with real windows; the simulated desktop records it.
class OverlayDisplay {
public:
    virtual ~OverlayDisplay() = default;
    virtual void update(const TBXTransparentWindow& window) = 0;
    /// How many device pixels make one point of the panel on the screen that shows
    /// most of `frame` (Kivrel's space, device pixels): the desktop's scale there, 1 on
    /// an unscaled screen. The window list is in device pixels; the panel's texts and
    /// icon are sized in points, so that they read alike on every screen.
    virtual float backingScaleFactor(const Rect& frame) = 0;
    /// True where the display glides and fades the overlay itself, at the screen's own
    /// rate (GNOME Shell): the agent then shows each move's end and asks for an easing
    /// (`TBXTransparentWindow::setEasing`) instead of animating frame by frame.
    virtual bool easesItself() const { return false; }
};

}  // namespace kivrel
