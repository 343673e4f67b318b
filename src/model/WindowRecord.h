#pragma once

#include <cstdint>
#include <string>

#include "base/Rect.h"
#include "base/Value.h"

namespace kivrel {

// The names by which a window record's entries are read and written, the debugging
// dump included.
inline constexpr char kAppNameKey[] = "appName";
inline constexpr char kWindowPID[] = "windowPID";
inline constexpr char kWindowName[] = "windowName";
inline constexpr char kWindowRect[] = "windowRect";
inline constexpr char kWindowID[] = "windowID";
inline constexpr char kWindowLevelKey[] = "windowLevel";
inline constexpr char kWindowOrderKey[] = "windowOrder";

/// One kept window of a snapshot.
struct WindowRecord {
    std::uint32_t windowID = 0;
    std::string appName;
    std::int32_t windowPID = 0;
    std::string windowName;
    Rect windowRect;
    std::int32_t windowLevel = 0;
    /// Position in the snapshot as taken: 0 for the frontmost kept window. Narrowing the
    /// list keeps it.
    std::int32_t windowOrder = 0;

    bool operator==(const WindowRecord&) const = default;

    /// The record as a dictionary with the seven entries; the rectangle as
    /// {x, y, width, height} reals.
    Value toValue() const;
};

}  // namespace kivrel
