#pragma once

#include "base/Rect.h"

namespace kivrel {

/// A compositor's screen in its logical pixels, and its scale; the same mapping for
/// every Wayland desktop (sway's outputs, GNOME's monitors, KWin's screens) onto the
/// window list's space: X11's device pixels, where each screen keeps its corner and its
/// size is multiplied by its scale (as Qt places screens).
struct ScaledScreen {
    Rect logical;
    double scale = 1;

    /// The screen in the window list's space.
    Rect device() const {
        return {logical.x, logical.y, static_cast<float>(logical.width * scale),
                static_cast<float>(logical.height * scale)};
    }
    /// A logical rectangle on this screen in the window list's space.
    Rect toDevice(const Rect& r) const {
        const auto s = static_cast<float>(scale);
        return {logical.x + (r.x - logical.x) * s, logical.y + (r.y - logical.y) * s, r.width * s,
                r.height * s};
    }
};

}  // namespace kivrel
