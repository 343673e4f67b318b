#pragma once

#include "base/Rect.h"

namespace kivrel {

/// The borderless window above ordinary windows and panels that carries the red box,
/// arrow and words pointing at the checkbox the user must tick. It starts empty and off
/// screen; frames are in Kivrel's bottom-left screen space.
class HighlightWindow {
public:
    virtual ~HighlightWindow() = default;
    /// 0 is fully transparent, 1 fully opaque.
    virtual void setAlphaValue(double alpha) = 0;
    /// Moves and sizes the window; redraws at once when `display`.
    virtual void setFrame(const Rect& frame, bool display) = 0;
    /// Brings the window on screen in front of every other and gives it the keyboard.
    virtual void orderFrontAndMakeKey() = 0;
    /// Takes the window off screen.
    virtual void orderOut() = 0;
};

}  // namespace kivrel
