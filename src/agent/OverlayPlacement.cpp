/*
 * Works out the overlay's frame, the panel's place in it and its window level from plain numbers,
 * without touching a window. Panel origins are relative to the overlay's frame, while windows and
 * screens share one screen space. dx and dy say how far the overlay reaches beyond the window on
 * each side, and keptOnScreen() starts from such a placement and never shrinks them.
 */
#include "agent/OverlayPlacement.h"

#include <algorithm>

namespace kivrel {

Point OverlayPlacement::panelOrigin(const Rect& k, const Size& s) {
    // Brings the centre of k to the middle of the width, but never starts left of the edge.
    const float x = std::max(s.width / 2 - (k.x + k.width / 2), 0.0f);
    float y;
    // A rectangle taller than a quarter of the space is centred, a lower one has its middle at two
    // thirds of the height. In a height of 1000, with k.y 0, a height of 300 gives 350 and one of
    // 100 gives about 617.
    if (s.height >= k.height)
        y = 3 * k.height > s.height - k.height
                ? (s.height - k.height) / 2
                : (4.0f / 3.0f) * (s.height / 2) - (k.y + k.height / 2);
    else
        y = s.height / 2 - (k.y + k.height / 2);
    return {x, std::max(y, 0.0f)};
}

OverlayPlacement::Widened OverlayPlacement::widenedToHold(const Rect& window, const Rect& panel) {
    if (containsRect({0, 0, window.width, window.height}, panel)) return {window, 0, 0};
    // Half of what is lacking goes to each side: a panel 300 wide over a window 200 wide gives 50.
    // The negative inset then enlarges the frame.
    const float dx = std::max(0.5f * (panel.width - window.width), 0.0f);
    const float dy = std::max(0.5f * (panel.height - window.height), 0.0f);
    return {insetRect(window, -dx, -dy), dx, dy};
}

namespace {

/// The screen that shows most of the rectangle; the zero rectangle when none shows any.
Rect screenShowingMost(const Rect& r, const std::vector<Rect>& screens) {
    Rect best = kZeroRect;
    float most = 0;
    for (const Rect& screen : screens) {
        const Rect common = intersection(r, screen);
        // The strict comparison keeps the earlier screen on a tie.
        if (common.width * common.height > most) {
            most = common.width * common.height;
            best = screen;
        }
    }
    return best;
}

/// The rectangle moved the least that puts it inside `area` on each axis it fits along.
Rect clampedInto(const Rect& r, const Rect& area) {
    Rect moved = r;
    // The fit is checked first because std::clamp requires its lower bound not to exceed its upper
    // one.
    if (r.width <= area.width) moved.x = std::clamp(r.x, area.x, area.x + area.width - r.width);
    if (r.height <= area.height) moved.y = std::clamp(r.y, area.y, area.y + area.height - r.height);
    return moved;
}

}  // namespace

OverlayPlacement::Placed OverlayPlacement::keptOnScreen(const Rect& window, const Placed& placed,
                                                        const Size& panel,
                                                        const std::vector<Rect>& screens) {
    const Rect screen = screenShowingMost(window, screens);
    if (screen.width <= 0 || panel.width <= 0 || panel.height <= 0) return placed;
    const Rect visible = intersection(window, screen);
    const Rect& o = placed.overlay.frame;
    const Rect at{o.x + placed.panelOrigin.x, o.y + placed.panelOrigin.y, panel.width,
                  panel.height};
    if (containsRect(visible, at)) return placed;
    // The visible part of the window is preferred; the whole screen serves when the panel does not
    // fit there.
    const Rect area =
        panel.width <= visible.width && panel.height <= visible.height ? visible : screen;
    const Rect to = clampedInto(at, area);
    if (to == at) return placed;
    // Evenly around the window, so that the outline keeps its place inside the overlay.
    const float dx = std::max(
        {placed.overlay.dx, window.x - to.x, to.x + to.width - (window.x + window.width), 0.0f});
    const float dy = std::max(
        {placed.overlay.dy, window.y - to.y, to.y + to.height - (window.y + window.height), 0.0f});
    // With a window at x 100, 200 wide, no earlier widening and a panel 150 wide moved to x 60, dx
    // is 40: the frame starts at 60, is 280 wide, and the panel's x in it is 0.
    const Rect frame = insetRect(window, -dx, -dy);
    return {{frame, dx, dy}, {to.x - frame.x, to.y - frame.y}};
}

std::int32_t OverlayPlacement::overlayLevel(std::int32_t windowLevel, std::int32_t floor) {
    // Levels are compared as unsigned numbers, so a negative window level outranks a non-negative
    // floor: -1 against 3 stays -1, while 2 against 3 gives 3.
    const auto level = static_cast<std::uint32_t>(windowLevel);
    const auto least = static_cast<std::uint32_t>(floor);
    return static_cast<std::int32_t>(level > least ? level : least);
}

}  // namespace kivrel
