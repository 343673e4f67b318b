#pragma once

#include <ostream>

namespace kivrel {

/// A rectangle of four 32-bit floats in points. In Kivrel's screen space the origin
/// is the bottom-left corner of the main screen and y grows upward; the system's
/// window list gives bounds with a top-left origin, converted once on arrival.
///
/// The primitives keep the exact edge rules the navigation depends on: rectangles
/// that only touch along an edge do not intersect.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float left() const { return x; }
    float right() const { return x + width; }
    float bottom() const { return y; }
    float top() const { return y + height; }
    /// A rectangle with a width or height of 0 or less holds no area.
    bool isEmpty() const { return !(width > 0) || !(height > 0); }

    /// All four components exactly equal.
    bool operator==(const Rect&) const = default;
};

/// A point and a size in points.
struct Point {
    float x = 0;
    float y = 0;
    bool operator==(const Point&) const = default;
};
struct Size {
    float width = 0;
    float height = 0;
    bool operator==(const Size&) const = default;
};

/// The zero rectangle (0, 0, 0, 0).
inline constexpr Rect kZeroRect{};

/// Whether A and B overlap in an area of positive size.
bool intersects(const Rect& a, const Rect& b);
/// The overlapping rectangle; the zero rectangle when they do not intersect.
Rect intersection(const Rect& a, const Rect& b);
/// The smallest rectangle holding both; a rectangle without area leaves the other
/// unchanged; the zero rectangle when neither has area.
Rect unionRect(const Rect& a, const Rect& b);

/// Converts bounds from the system's top-left-origin space into Kivrel's screen space.
Rect fromTopLeftOrigin(const Rect& bounds, float mainScreenHeight);

/// Whether `inner` has area and lies wholly inside `outer`.
bool containsRect(const Rect& outer, const Rect& inner);
/// The rectangle grown by dx on the left and right and by dy at the bottom and top.
Rect insetRect(const Rect& r, float dx, float dy);

std::ostream& operator<<(std::ostream& out, const Rect& r);

}  // namespace kivrel
