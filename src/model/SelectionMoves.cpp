#include "model/SelectionMoves.h"

namespace kivrel {

namespace {

/// Searches forward when the move goes the axis's first way, in reverse otherwise; the
/// first move on an axis fixes its first way.
std::uint32_t searchOnAxis(std::int32_t& firstWay, std::int32_t way, std::int32_t side,
                           std::uint32_t current, TBXWindowArray& windows, SearchTrace* trace) {
    if (firstWay == SelectionMoves::kNone) firstWay = way;
    if (firstWay == way) return windows.forwardOverlapping(current, side, trace);
    return windows.reverseOverlapping(current, side, trace);
}

}  // namespace

std::uint32_t SelectionMoves::targetFor(std::size_t command, std::uint32_t current,
                                        TBXWindowArray& windows, SearchTrace* trace) {
    switch (command) {
        case 0:
            return searchOnAxis(movingInY, kUp, kSideUp, current, windows, trace);
        case 1:
            return searchOnAxis(movingInX, kRight, kSideRight, current, windows, trace);
        case 2:
            return searchOnAxis(movingInY, kDown, kSideDown, current, windows, trace);
        case 3:
            return searchOnAxis(movingInX, kLeft, kSideLeft, current, windows, trace);
        case 4:
            return windows.windowUnderWindowID(current);
        default:
            return 0;
    }
}

}  // namespace kivrel
