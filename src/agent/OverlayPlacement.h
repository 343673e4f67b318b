#pragma once

#include <cstdint>
#include <vector>

#include "base/Rect.h"

namespace kivrel {

/// Where the overlay and its panel go, as functions of frames alone.
struct OverlayPlacement {
    /// The overlay's frame around a window and how far it reaches past each side.
    struct Widened {
        Rect frame;
        float dx = 0;
        float dy = 0;
    };

    /// Where a panel container of frame `container` goes inside an overlay of that size:
    /// centred across; down the height centred in an overlay less than four panel
    /// heights tall, else with its centre at two thirds; never past the left or bottom
    /// edge.
    static Point panelOrigin(const Rect& container, const Size& overlay);

    /// The overlay's frame for a window whose panel, placed at `panel` inside it, does
    /// not fit: widened evenly on both sides by what the panel lacks. A panel that fits
    /// leaves the window's frame as it is.
    static Widened widenedToHold(const Rect& window, const Rect& panel);

    /// The overlay around a window and where its panel goes inside it.
    struct Placed {
        Widened overlay;
        Point panelOrigin;
    };

    /// Keeps the panel of a window that lies partly off the screens wholly on the screen
    /// that shows most of the window: the panel, at `placed.panelOrigin` inside
    /// `placed.overlay`, moves into the window's visible part on that screen (into the
    /// screen itself when that part is too small for it), and the overlay widens evenly
    /// around the window until it holds the panel there. A panel already inside the
    /// visible part stays where it is.
    static Placed keptOnScreen(const Rect& window, const Placed& placed, const Size& panel,
                               const std::vector<Rect>& screens);

    /// The overlay's level for a window of the given level: the window's own when above
    /// `floor`, else `floor`. Levels compare as unsigned numbers, so negative levels
    /// (the desktop's) count as the highest.
    static std::int32_t overlayLevel(std::int32_t windowLevel, std::int32_t floor);
};

}  // namespace kivrel
