// The direction search: which window to select when moving from one to a side.
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "base/Constants.h"
#include "model/TBXWindowArray.h"
#include "platform/Screens.h"

namespace kivrel {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool isVertical(std::int32_t side) {
    return side == kSideUp || side == kSideDown;
}

enum class Edge { kNone, kTop, kBottom, kLeft, kRight, kCenterY, kCenterX };

enum class When { kAlways, kForward, kBack };

struct EdgeRule {
    std::int32_t side;
    std::uint32_t code;
    When when;
    Edge edge;
};

/// Which coordinate of a window a move compares, from the side, the axis's sort order
/// and whether the move goes back against the first direction on that axis; the first
/// matching row wins. "LeadingEdge" compares the edges facing the move; "FirstSelected"
/// does so going out and compares the opposite edges coming back, so that the way back
/// retraces the way out; the explicit edges and centres are the same both ways.
// clang-format off
constexpr auto kEdgeRules = std::to_array<EdgeRule>({
    {kSideUp, kSortLeadingEdgeV, When::kAlways, Edge::kTop},
    {kSideUp, kSortTopEdge, When::kAlways, Edge::kTop},
    {kSideUp, kSortFirstSelectedV, When::kForward, Edge::kTop},
    {kSideUp, kSortCenterV, When::kAlways, Edge::kCenterY},
    {kSideUp, kSortBottomEdge, When::kAlways, Edge::kBottom},
    {kSideUp, kSortFirstSelectedV, When::kBack, Edge::kBottom},
    {kSideDown, kSortLeadingEdgeV, When::kAlways, Edge::kBottom},
    {kSideDown, kSortBottomEdge, When::kAlways, Edge::kBottom},
    {kSideDown, kSortFirstSelectedV, When::kForward, Edge::kBottom},
    {kSideDown, kSortCenterV, When::kAlways, Edge::kCenterY},
    {kSideDown, kSortTopEdge, When::kAlways, Edge::kTop},
    {kSideDown, kSortFirstSelectedV, When::kBack, Edge::kTop},
    {kSideRight, kSortLeadingEdgeH, When::kAlways, Edge::kRight},
    {kSideRight, kSortRightEdge, When::kAlways, Edge::kRight},
    {kSideRight, kSortFirstSelectedH, When::kForward, Edge::kRight},
    {kSideRight, kSortCenterH, When::kAlways, Edge::kCenterX},
    {kSideRight, kSortLeftEdge, When::kAlways, Edge::kLeft},
    {kSideRight, kSortFirstSelectedH, When::kBack, Edge::kLeft},
    {kSideLeft, kSortLeadingEdgeH, When::kAlways, Edge::kLeft},
    {kSideLeft, kSortLeftEdge, When::kAlways, Edge::kLeft},
    {kSideLeft, kSortFirstSelectedH, When::kForward, Edge::kLeft},
    {kSideLeft, kSortCenterH, When::kAlways, Edge::kCenterX},
    {kSideLeft, kSortRightEdge, When::kAlways, Edge::kRight},
    {kSideLeft, kSortFirstSelectedH, When::kBack, Edge::kRight},
});
// clang-format on

Edge referenceEdge(std::int32_t side, std::uint32_t code, bool back) {
    for (const EdgeRule& rule : kEdgeRules) {
        if (rule.side != side || rule.code != code) continue;
        if (rule.when == When::kAlways || (rule.when == When::kBack) == back) return rule.edge;
    }
    return Edge::kNone;
}

float coordinate(Edge edge, const Rect& r) {
    switch (edge) {
        case Edge::kTop:
            return r.y + r.height;
        case Edge::kBottom:
            return r.y;
        case Edge::kCenterY:
            return r.y + r.height * 0.5f;
        case Edge::kRight:
            return r.x + r.width;
        case Edge::kLeft:
            return r.x;
        case Edge::kCenterX:
            return r.x + r.width * 0.5f;
        case Edge::kNone:
            break;
    }
    return 0;
}

/// "Nearest" measures from centre to centre: how far the candidate lies on the side of
/// the move (along the axis) and how far it lies off that line (across it).
///
///     +-----+-----+      Right from A: B lies 1 cell along and 0 across (1),
///     |  A  |  B  |      D 1 along and 1 across (1 + 2 x 1 = 3): B is nearer.
///     +-----+-----+      Down from A: C (1) before D (3).
///     |  C  |  D  |
///     +-----+-----+
struct Offset {
    float along;   // positive on the side of the move
    float across;  // never negative
};

Offset offsetOf(std::int32_t side, const Rect& a, const Rect& b) {
    const float ax = a.x + a.width * 0.5f, ay = a.y + a.height * 0.5f;
    const float bx = b.x + b.width * 0.5f, by = b.y + b.height * 0.5f;
    switch (side) {
        case kSideUp:
            return {by - ay, std::abs(bx - ax)};
        case kSideDown:
            return {ay - by, std::abs(bx - ax)};
        case kSideRight:
            return {bx - ax, std::abs(by - ay)};
        default:
            return {ax - bx, std::abs(by - ay)};
    }
}

/// How much a step across the axis counts against a step along it: enough that the
/// window beside the selection wins over the one diagonally beyond it.
constexpr float kAcrossWeight = 2;

/// Added to the score of a window that shares no stretch of the selected window's extent
/// across the axis of the move: every window beside the selection comes before it,
/// however far (more than any two points of a desktop lie apart).
constexpr float kNotAlongside = 1e6f;

/// Whether b shares a stretch of a's extent across the axis of the move: for left and
/// right, rows of pixels; for up and down, columns. Touching edges share none.
///
///     +---+  +-----+      Right from A: B shares A's rows, C does not, although
///     | A |  |  B  |      C's centre lies nearer: B comes first.
///     +---+  +-----+
///     +----------+
///     |    C     |
///     +----------+
bool alongside(std::int32_t side, const Rect& a, const Rect& b) {
    if (isVertical(side)) return a.x < b.x + b.width && b.x < a.x + a.width;
    return a.y < b.y + b.height && b.y < a.y + a.height;
}

/// A window beside the selected window's screens, across the axis of the move, is no
/// candidate: for up and down, wholly left or right of them; for left and right, wholly
/// above or below.
bool outsideScreenBand(std::int32_t side, const Rect& b, const Rect& band) {
    if (intersects(b, band)) return false;
    if (isVertical(side)) return b.left() > band.right() || band.left() > b.right();
    return b.bottom() > band.top() || band.bottom() > b.top();
}

}  // namespace

void TBXWindowArray::updatePrefs() {
    axis_ = AxisSettings::read(services_.preferences);
}

std::uint32_t TBXWindowArray::forwardOverlapping(std::uint32_t windowID, std::int32_t side,
                                                 SearchTrace* trace) {
    checkBackEdge_ = false;
    return windowOverlapping(windowID, side, trace);
}

std::uint32_t TBXWindowArray::reverseOverlapping(std::uint32_t windowID, std::int32_t side,
                                                 SearchTrace* trace) {
    checkBackEdge_ = true;
    return windowOverlapping(windowID, side, trace);
}

TBXSideTest TBXWindowArray::testsforTopWindow(std::uint32_t windowA, std::uint32_t windowB,
                                              std::int32_t side, const Stack& stack) const {
    return evaluate(indexForWindowWithID(windowA), rectForWindowWithID(windowA),
                    indexForWindowWithID(windowB), rectForWindowWithID(windowB), side,
                    stackContainsWindowWithID(stack, windowB), windowA == windowB, axis_);
}

TBXSideTest TBXWindowArray::evaluate(std::int32_t indexA, const Rect& a, std::int32_t indexB,
                                     const Rect& b, std::int32_t side, bool inStack,
                                     bool sameWindow, const AxisSettings& axis) const {
    TBXSideTest t{inStack, kInfinity, kInfinity};
    if (a == b && !sameWindow) {
        // Another window with the very same frame: the one behind is next, on every side.
        t.distance = indexA < indexB ? 0.0f : kInfinity;
        return t;
    }
    if (side < kSideUp || side > kSideLeft) return t;
    if (outsideScreenBand(side, b, currentScreenFrame_)) return t;

    const std::uint32_t code = isVertical(side) ? axis.vSort : axis.hSort;
    if (code == kSortNearestH || code == kSortNearestV) return nearest(a, b, side, t, axis);
    const Edge edge = referenceEdge(side, code, checkBackEdge_);
    if (edge == Edge::kNone) return t;
    const float ca = coordinate(edge, a);
    const float cb = coordinate(edge, b);

    if (side == kSideUp || side == kSideRight) {
        if (cb >= ca) t.distance = cb - ca;
    } else {
        if (ca >= cb) t.distance = ca - cb;
    }

    const bool wrap = isVertical(side) ? axis.vWrap : axis.hWrap;
    if (wrap) {
        switch (side) {
            case kSideUp:
            case kSideRight:
                t.wrapDistance = cb;
                break;
            case kSideDown:
                t.wrapDistance = overallScreenFrame_.height - cb;
                break;
            case kSideLeft:
                t.wrapDistance = overallScreenFrame_.width - cb;
                break;
        }
    }
    return t;
}

TBXSideTest TBXWindowArray::nearest(const Rect& a, const Rect& b, std::int32_t side, TBXSideTest t,
                                    const AxisSettings& axis) const {
    // A candidate lies on the side when its centre does; the way back measures the same,
    // so a move back returns to the window it came from whenever that window is the
    // nearest on that side, as in rows, columns and grids. Windows alongside the
    // selection come before the others, so that a narrower window below it, whose centre
    // lies a little to the side, does not win over the window beside it.
    const Offset o = offsetOf(side, a, b);
    const float tier = alongside(side, a, b) ? 0 : kNotAlongside;
    if (o.along > 0) t.distance = tier + o.along + kAcrossWeight * o.across;
    if (!(isVertical(side) ? axis.vWrap : axis.hWrap)) return t;
    // Around the screens: the farthest window on the opposite side, nearest the line.
    // Only windows on the opposite side: in a lone column, Left and Right wrap nowhere
    // rather than move up or down (windows that share a centre overlap, and the under
    // key reaches them).
    if (o.along >= 0) return t;
    const float bx = b.x + b.width * 0.5f, by = b.y + b.height * 0.5f;
    float far = 0;
    switch (side) {
        case kSideUp:
            far = by;
            break;
        case kSideRight:
            far = bx;
            break;
        case kSideDown:
            far = overallScreenFrame_.height - by;
            break;
        case kSideLeft:
            far = overallScreenFrame_.width - bx;
            break;
    }
    t.wrapDistance = tier + far + kAcrossWeight * o.across;
    return t;
}

void TBXWindowArray::recomputeScreenFrames(const Rect& selected, const std::vector<Rect>& screens) {
    overallScreenFrame_ = kZeroRect;
    currentScreenFrame_ = kZeroRect;
    for (const Rect& screen : screens) {
        overallScreenFrame_ = unionRect(overallScreenFrame_, screen);
        if (intersects(screen, selected))
            currentScreenFrame_ = unionRect(currentScreenFrame_, screen);
    }
}

std::uint32_t TBXWindowArray::windowOverlapping(std::uint32_t windowID, std::int32_t side,
                                                SearchTrace* trace) {
    if (indexForWindowWithID(windowID) == -1) return 0;
    updatePrefs();
    return windowOverlapping(windowID, side, axis_, services_.screens.screenFrames(), trace);
}

std::uint32_t TBXWindowArray::windowOverlapping(std::uint32_t windowID, std::int32_t side,
                                                const AxisSettings& axis,
                                                const std::vector<Rect>& screens,
                                                SearchTrace* trace) {
    const std::int32_t k = indexForWindowWithID(windowID);
    if (k == -1) return 0;
    const Rect a = rectAtIndex(k);
    recomputeScreenFrames(a, screens);
    const std::vector<bool> inStack = stackMembership(k);

    std::uint32_t id1 = 0, id2 = 0, id3 = 0;
    float d1 = kInfinity, d2 = kInfinity, d3 = kInfinity;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(count()); ++i) {
        if (i == k) continue;
        const WindowRecord& b = myWindows_[static_cast<std::size_t>(i)];
        const TBXSideTest t = evaluate(k, a, i, b.windowRect, side,
                                       inStack[static_cast<std::size_t>(i)], false, axis);
        bool skipped = false;
        if (t.inStack && t.distance < d1) {
            // A window of the pile at distance 0 in front of the selected one is where the
            // user comes from, never where the move goes; it takes no part at all.
            if (t.distance == 0 && i < k) {
                skipped = true;
            } else {
                id1 = b.windowID;
                d1 = t.distance;
            }
        }
        if (!skipped) {
            if (!t.inStack && t.distance < d2) {
                id2 = b.windowID;
                d2 = t.distance;
            }
            if (t.wrapDistance < d3) {
                id3 = b.windowID;
                d3 = t.wrapDistance;
            }
        }
        if (trace) trace->candidates.push_back({b.windowID, i, t, skipped});
    }
    const std::uint32_t answer = id1 != 0 ? id1 : (id2 != 0 ? id2 : id3);
    if (trace) {
        trace->inStackWinner = id1;
        trace->outsideWinner = id2;
        trace->wrapWinner = id3;
        trace->inStackDistance = d1;
        trace->outsideDistance = d2;
        trace->wrapDistance = d3;
        trace->answer = answer;
    }
    return answer;
}

}  // namespace kivrel
