#pragma once

#include <cstdint>

namespace kivrel {

class Preferences;

/// Which edges a move compares, per axis; derived from the sort-order settings.
enum SortOrder : std::uint32_t {
    kSortLeftEdge = 0,
    kSortRightEdge = 1,
    kSortFirstSelectedH = 2,
    kSortTopEdge = 3,
    kSortBottomEdge = 4,
    kSortFirstSelectedV = 5,
    kSortLeadingEdgeH = 6,
    kSortLeadingEdgeV = 7,
    kSortCenterH = 8,
    kSortCenterV = 9,
    // Beyond the edge comparisons: the nearest window on that side in both dimensions.
    kSortNearestH = 10,
    kSortNearestV = 11,
};

/// What the direction search reads from the settings, per axis: whether a move wraps
/// around the screens and which edges it compares (a sort-order code).
struct AxisSettings {
    bool hWrap = false;
    bool vWrap = false;
    std::uint32_t hSort = 0;
    std::uint32_t vSort = 0;

    /// Synchronises the domain and reads the four settings. An absent or mistyped
    /// switch is written back as on and an absent or mistyped order as "FirstSelected";
    /// an unknown order keeps the default code and is left as it is.
    static AxisSettings read(Preferences& prefs);
};

}  // namespace kivrel
