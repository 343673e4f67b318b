// The overlap geometry of the snapshot: uncovered pieces, coverage, stacks and the
// walk down a stack, and the questions asked of the system about one window.
#include <algorithm>
#include <deque>
#include <limits>

#include "model/TBXWindowArray.h"
#include "platform/Screens.h"
#include "platform/WindowList.h"

namespace kivrel {

namespace {

// The application whose windows must come forward together when one of its panels,
// exactly 103 points high, is on screen.
constexpr char kWholeApplicationOwner[] = "Decompose";
constexpr float kWholeApplicationPanelHeight = 103;

/// Replaces a piece that the front window F covers in part by what is left of it:
///
///        +-----------+          above: from one point over F's top to the piece's top
///        |   above   |
///     +--+-----+-----+--+
///     |left| F |  right |       left and right: between F's bottom (or the piece's) and
///     +--+-----+-----+--+       F's top (or the piece's)
///        |   below   |          below: from the piece's bottom to F's bottom
///        +-----------+
///
/// The pieces above and right start one point beyond F's edge and keep the full
/// overhang as their size.
void splitPiece(const Rect& p, const Rect& f, PieceList& out) {
    const float fTop = f.y + f.height;
    const float fRight = f.x + f.width;
    const float pTop = p.y + p.height;
    const float pRight = p.x + p.width;
    float upper = pTop;
    if (pTop > fTop) {
        out.push_back({p.x, fTop + 1, p.width, pTop - fTop});
        upper = fTop;
    }
    const float lower = std::max(f.y, p.y);
    if (f.x > p.x) out.push_back({p.x, lower, f.x - p.x, upper - lower});
    if (pRight > fRight) out.push_back({fRight + 1, lower, pRight - fRight, upper - lower});
    if (f.y > p.y) out.push_back({p.x, p.y, p.width, f.y - p.y});
}

}  // namespace

PieceList TBXWindowArray::uncoveredRectsAtIndex(std::int64_t index) const {
    PieceList pieces{rectAtIndex(index)};
    if (index <= 0) return pieces;
    // Windows beyond the list have the zero rectangle, which covers nothing.
    const std::int64_t inFront = std::min<std::int64_t>(index, count());
    PieceList next;
    for (std::int64_t i = 0; i < inFront; ++i) {
        const Rect front = rectAtIndex(i);
        next.clear();
        for (const Rect& piece : pieces) {
            if (!intersects(piece, front))
                next.push_back(piece);
            else
                splitPiece(piece, front, next);
        }
        pieces.swap(next);
    }
    return pieces;
}

bool TBXWindowArray::windowIsCoveredAtIndex(std::int64_t index) const {
    return uncoveredRectsAtIndex(index).empty();
}

bool TBXWindowArray::rectIntersectsRects(const Rect& rect, const PieceList& pieces) {
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](const Rect& piece) { return intersects(rect, piece); });
}

bool TBXWindowArray::rectIsCoveredAtIndex(const Rect& rect, std::uint32_t index) const {
    if (count() != 0 && index == 0) return false;
    return !rectIntersectsRects(rect, uncoveredRectsAtIndex(index));
}

bool TBXWindowArray::rectIsCoveredbyWindows(const Rect& rect,
                                            const std::vector<WindowRecord>& windows) {
    PieceList overlaps;
    for (const WindowRecord& w : windows) {
        Rect x = intersection(rect, w.windowRect);
        if (x == rect) return true;
        if (x == kZeroRect) continue;
        overlaps.push_back(x);
    }
    if (overlaps.empty()) return false;
    // Inclusion-exclusion over pairs only: where three pieces overlap, the common part is
    // taken away more than once, so such a cover can answer NO.
    double area = 0;
    for (std::size_t i = 0; i < overlaps.size(); ++i) {
        area += overlaps[i].width * overlaps[i].height;
        for (std::size_t j = 0; j < i; ++j) {
            Rect both = intersection(overlaps[i], overlaps[j]);
            area -= both.width * both.height;
        }
    }
    const float whole = rect.width * rect.height;
    return area == static_cast<double>(whole);
}

std::uint32_t TBXWindowArray::windowAboveWindowID(std::uint32_t windowID) const {
    const std::int32_t k = indexForWindowWithID(windowID);
    if (k == 0) return 0;
    const Rect r = rectAtIndex(k);
    for (std::int32_t i = k - 1; i >= 0; --i)
        if (intersects(rectAtIndex(i), r) && !windowIsCoveredAtIndex(i)) return windowIDAtIndex(i);
    return windowID;
}

Stack TBXWindowArray::stackWithWindows(const Stack& stack) const {
    // The connected set of overlapping frames, grown breadth first: each window of the
    // snapshot joins once, when it overlaps a window already in the stack.
    Stack result = stack;
    std::vector<bool> joined(myWindows_.size(), false);
    for (std::size_t i = 0; i < myWindows_.size(); ++i)
        joined[i] = std::find(stack.begin(), stack.end(), myWindows_[i]) != stack.end();
    for (std::size_t next = 0; next < result.size(); ++next) {
        const Rect frame = result[next].windowRect;
        for (std::size_t i = 0; i < myWindows_.size(); ++i) {
            if (joined[i] || !intersects(myWindows_[i].windowRect, frame)) continue;
            joined[i] = true;
            result.push_back(myWindows_[i]);
        }
    }
    return result;
}

std::vector<bool> TBXWindowArray::stackMembership(std::int32_t index) const {
    std::vector<bool> member(myWindows_.size(), false);
    if (!indexExists(index)) return member;
    std::vector<std::size_t> queue{static_cast<std::size_t>(index)};
    member[static_cast<std::size_t>(index)] = true;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const Rect frame = myWindows_[queue[next]].windowRect;
        for (std::size_t i = 0; i < myWindows_.size(); ++i) {
            if (member[i] || !intersects(myWindows_[i].windowRect, frame)) continue;
            member[i] = true;
            queue.push_back(i);
        }
    }
    return member;
}

bool TBXWindowArray::stackContainsWindowWithID(const Stack& stack, std::uint32_t windowID) {
    return std::any_of(stack.begin(), stack.end(),
                       [&](const WindowRecord& r) { return r.windowID == windowID; });
}

std::uint32_t TBXWindowArray::windowIDBelowWindowID(std::uint32_t windowID,
                                                    const Stack& stack) const {
    const std::int32_t position = indexForWindowWithID(windowID);
    const WindowRecord* best = nullptr;
    for (const WindowRecord& r : stack)
        if (r.windowOrder > position && (!best || r.windowOrder < best->windowOrder)) best = &r;
    return best ? best->windowID : 0;
}

std::uint32_t TBXWindowArray::windowIDAboveWindowID(std::uint32_t windowID,
                                                    const Stack& stack) const {
    const std::int32_t position = indexForWindowWithID(windowID);
    const WindowRecord* best = nullptr;
    for (const WindowRecord& r : stack)
        if (r.windowOrder < position && (!best || r.windowOrder > best->windowOrder)) best = &r;
    return best ? best->windowID : 0;
}

std::uint32_t TBXWindowArray::topOfStack(const Stack& stack) const {
    std::int32_t top = 100000;
    for (const WindowRecord& r : stack) top = std::min(top, r.windowOrder);
    return windowIDAtIndex(top);
}

std::uint32_t TBXWindowArray::bottomOfStack(const Stack& stack) const {
    std::int32_t bottom = 0;
    for (const WindowRecord& r : stack) bottom = std::max(bottom, r.windowOrder);
    return windowIDAtIndex(bottom);
}

std::uint32_t TBXWindowArray::topOfStackWithWindow(std::uint32_t windowID) const {
    const std::int32_t k = indexForWindowWithID(windowID);
    const Rect r = rectForWindowWithID(windowID);
    for (std::int32_t i = 0; i < k; ++i)
        if (intersects(rectAtIndex(i), r)) return windowIDAtIndex(i);
    return windowID;
}

std::uint32_t TBXWindowArray::bottomOfStackWithWindow(std::uint32_t windowID) const {
    const std::int32_t k = indexForWindowWithID(windowID);
    const Rect r = rectForWindowWithID(windowID);
    for (std::int32_t i = static_cast<std::int32_t>(count()) - 1; i > k; --i)
        if (intersects(rectAtIndex(i), r)) return windowIDAtIndex(i);
    return windowID;
}

Stack TBXWindowArray::stackOfWindow(std::uint32_t windowID) const {
    const WindowRecord* record = dictForWindowID(windowID);
    if (!record) return {};
    return stackWithWindows({*record});
}

std::uint32_t TBXWindowArray::windowUnderWindowID(std::uint32_t windowID) const {
    Stack stack = stackOfWindow(windowID);
    std::uint32_t below = windowIDBelowWindowID(windowID, stack);
    return below != 0 ? below : topOfStack(stack);
}

std::uint32_t TBXWindowArray::windowOverWindowID(std::uint32_t windowID) const {
    Stack stack = stackOfWindow(windowID);
    std::uint32_t above = windowIDAboveWindowID(windowID, stack);
    return above != 0 ? above : bottomOfStack(stack);
}

bool TBXWindowArray::showAllWindowsFor(std::uint32_t windowID) {
    getWindows();
    const std::int32_t k = indexForWindowWithID(windowID);
    if (k == -1) return false;
    if (myWindows_[static_cast<std::size_t>(k)].appName != kWholeApplicationOwner) return false;
    return std::any_of(myWindows_.begin(), myWindows_.end(), [](const WindowRecord& r) {
        return r.windowRect.height == kWholeApplicationPanelHeight;
    });
}

Rect TBXWindowArray::currentLocationOfWindowWIthID(std::uint32_t windowID) {
    using namespace window_list_option;
    constexpr std::uint32_t kThisWindowAndBelow =
        kOnScreenOnly | kOnScreenBelowWindow | kIncludingWindow | kExcludeDesktopElements;
    auto list = services_.windowList.copyWindowInfo(kThisWindowAndBelow, windowID);
    if (!list || list->empty() || list->front().number != windowID) return kZeroRect;
    return fromTopLeftOrigin(list->front().bounds, services_.screens.mainScreenHeight());
}

}  // namespace kivrel
