#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/Rect.h"

namespace kivrel {

/// One window as an application publishes it to assistive software.
struct AXWindow {
    /// Names the window for `raise`.
    std::uint64_t element = 0;
    /// Top-left corner, origin at the top-left of the main screen, y downward; nothing
    /// when it cannot be read.
    std::optional<Point> position;
    std::optional<Size> size;
};

/// The accessibility interface: other applications' windows, and raising them.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    /// Whether access for assistive software is on.
    virtual bool isEnabled() = 0;

    /// The application's windows in its own order; nothing when they cannot be read.
    virtual std::optional<std::vector<AXWindow>> windowsOfApplication(std::int32_t pid) = 0;

    /// Brings the window to the front of its application's windows.
    virtual bool raise(std::int32_t pid, std::uint64_t element) = 0;
};

}  // namespace kivrel
