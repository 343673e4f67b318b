#include "agent/OverlayPlacement.h"

#include <algorithm>

namespace kivrel {

Point OverlayPlacement::panelOrigin(const Rect& k, const Size& s) {
    const float x = std::max(s.width / 2 - (k.x + k.width / 2), 0.0f);
    float y;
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
    const float dx = std::max(0.5f * (panel.width - window.width), 0.0f);
    const float dy = std::max(0.5f * (panel.height - window.height), 0.0f);
    return {insetRect(window, -dx, -dy), dx, dy};
}

std::int32_t OverlayPlacement::overlayLevel(std::int32_t windowLevel, std::int32_t floor) {
    const auto level = static_cast<std::uint32_t>(windowLevel);
    const auto least = static_cast<std::uint32_t>(floor);
    return static_cast<std::int32_t>(level > least ? level : least);
}

}  // namespace kivrel
