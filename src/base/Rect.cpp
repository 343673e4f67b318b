/*
 * Rectangle arithmetic on edges: the functions compare or combine left, right, bottom and top,
 * then turn the result back into an origin and a size. Rectangles without area are sorted out
 * first where they would distort an answer.
 */
#include "base/Rect.h"

#include <algorithm>

namespace kivrel {

bool intersects(const Rect& a, const Rect& b) {
    // Needed because a rectangle of zero width inside another would pass the strict edge
    // comparisons below.
    if (a.isEmpty() || b.isEmpty()) return false;
    return a.left() < b.right() && b.left() < a.right() && a.bottom() < b.top() &&
           b.bottom() < a.top();
}

Rect intersection(const Rect& a, const Rect& b) {
    // Without this test, rectangles lying apart would yield a negative width or height.
    if (!intersects(a, b)) return kZeroRect;
    float left = std::max(a.left(), b.left());
    float bottom = std::max(a.bottom(), b.bottom());
    float right = std::min(a.right(), b.right());
    float top = std::min(a.top(), b.top());
    return {left, bottom, right - left, top - bottom};
}

Rect unionRect(const Rect& a, const Rect& b) {
    if (a.isEmpty() && b.isEmpty()) return kZeroRect;
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    float left = std::min(a.left(), b.left());
    float bottom = std::min(a.bottom(), b.bottom());
    float right = std::max(a.right(), b.right());
    float top = std::max(a.top(), b.top());
    return {left, bottom, right - left, top - bottom};
}

Rect fromTopLeftOrigin(const Rect& bounds, float mainScreenHeight) {
    // Flips y and moves the origin from the top edge to the bottom one: with a main screen 900
    // high, y 100 and height 200 become y 600.
    return {bounds.x, mainScreenHeight - bounds.y - bounds.height, bounds.width, bounds.height};
}

bool containsRect(const Rect& outer, const Rect& inner) {
    if (inner.isEmpty() || outer.isEmpty()) return false;
    // Shared edges count as inside, so a rectangle with area contains itself.
    return inner.left() >= outer.left() && inner.right() <= outer.right() &&
           inner.bottom() >= outer.bottom() && inner.top() <= outer.top();
}

Rect insetRect(const Rect& r, float dx, float dy) {
    // Positive distances shrink the rectangle and negative ones enlarge it: dx = -2 turns width 10
    // into 14. Nothing stops the size from going below zero.
    return {r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
}

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

}  // namespace kivrel
