#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/Color.h"
#include "base/Rect.h"

namespace kivrel {

/// The overlay where the desktop draws it (GNOME Shell, whose clients cannot place a
/// window over another's): the agent hands over where the selected window's outline
/// lies, its colours, and the panel's pixels as the agent's own views painted them; the
/// desktop shows them above every window. Rectangles are in the window list's space
/// (device pixels, top-left origin).
class DrawnOverlay {
public:
    /// The panel's pixels: premultiplied ARGB, one 32-bit word each, row after row.
    struct Panel {
        Rect frame;
        std::int32_t width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        bool operator==(const Panel&) const = default;
    };
    struct Scene {
        /// The selected window's frame: the outline lies just inside it.
        Rect window;
        Color stroke, fill;
        float lineWidth = 1, cornerRadius = 10;
        std::optional<Panel> panel;
        /// Seconds over which the desktop glides the outline from where it was and fades
        /// the old panel out and the new one in; 0 shows it at once.
        double easing = 0;
        bool operator==(const Scene&) const = default;
    };

    virtual ~DrawnOverlay() = default;
    /// Shows the scene, replacing what was shown; false when the desktop did not take it.
    virtual bool show(const Scene& scene) = 0;
    /// Takes everything off the screen.
    virtual void hide() = 0;
    /// The desktop's scale where `frame` lies (device pixels per logical pixel).
    virtual float scaleAt(const Rect& frame) = 0;
};

}  // namespace kivrel
