/*
 * Derives the overlay's outline and its two colours on demand from the bounds, insets and frame
 * colour, so a change to those shows at the next call with no cache to refresh.
 */
#include "agent/overlay/TBXOverlayView.h"

namespace kivrel {

const Color TBXOverlayView::kSystemBlue{0.0f, 0.0f, 1.0f, 1.0f};

TBXOverlayView::TBXOverlayView() : frameColor_(kSystemBlue) {}

void TBXOverlayView::setImageFor(std::uint32_t windowID, WindowCapture& capture) {
    preview_ = capture.captureWindow(windowID);
}

std::vector<PathElement> TBXOverlayView::outlinePath() const {
    const float x = xInset_, y = yInset_;
    const Rect b = bounds();
    // With a width of 140 and an xInset of 20, r is 120 and the right side runs at 119.
    const float r = x + (b.width - 2 * x);   // the inset bounds' right edge
    const float t = y + (b.height - 2 * y);  // and top edge
    // Each curve's control points both sit on the square corner, so it joins the straight sides
    // without a kink.
    return {
        {PathElement::kMove, {x, y + 1}, {}, {}},
        {PathElement::kLine, {r - 1, y + 1}, {}, {}},
        {PathElement::kLine, {r - 1, t - 10}, {}, {}},
        {PathElement::kCurve, {r - 10, t - 1}, {r - 1, t - 1}, {r - 1, t - 1}},
        {PathElement::kLine, {x + 10, t - 1}, {}, {}},
        {PathElement::kCurve, {x + 1, t - 10}, {x + 1, t - 1}, {x + 1, t - 1}},
        {PathElement::kLine, {x + 1, y}, {}, {}},
        {PathElement::kClose, {}, {}, {}},
    };
}

Color TBXOverlayView::strokeColor() const {
    return Color::fromHSB(frameColor_.hue(), frameColor_.saturation(), 0.5f, 1.0f);
}

Color TBXOverlayView::fillColor() const {
    // The frame colour's own alpha is ignored.
    return {frameColor_.red, frameColor_.green, frameColor_.blue, 0.25f};
}

}  // namespace kivrel
