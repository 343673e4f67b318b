#pragma once

#include <cstddef>
#include <cstdint>

#include "model/TBXWindowArray.h"

namespace kivrel {

/// The moves of one selection: which window each movement command goes to.
///
/// The first direction used on an axis after activation is that axis's forward
/// direction for the rest of the activation; a move the other way on that axis goes
/// back with the reverse search, so that it retraces the windows of the way out.
class SelectionMoves {
public:
    // First direction moved on each axis.
    static constexpr std::int32_t kNone = 0, kLeft = 1, kRight = 2, kDown = 4, kUp = 8;

    /// Forgets the directions; called at every activation.
    void reset() {
        movingInX = kNone;
        movingInY = kNone;
    }

    /// The window that movement command `command` (0 up, 1 right, 2 down, 3 left,
    /// 4 under) selects from `current`; 0 when there is none.
    std::uint32_t targetFor(std::size_t command, std::uint32_t current, TBXWindowArray& windows,
                            SearchTrace* trace = nullptr);

    std::int32_t movingInX = kNone;
    std::int32_t movingInY = kNone;
};

}  // namespace kivrel
