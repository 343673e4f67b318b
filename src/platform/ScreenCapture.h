#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kivrel {

/// A picture of the whole screen as it looks now, every on-screen window (our overlay
/// included) composited.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    /// The picture as PNG data; nothing when the screen cannot be captured.
    virtual std::optional<std::vector<std::uint8_t>> capturePNG() = 0;
};

}  // namespace kivrel
