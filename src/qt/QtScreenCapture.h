#pragma once

#include "platform/ScreenCapture.h"

namespace kivrel {

/// The whole screen, as the X server shows it (the root window's contents: every
/// mapped window and, with a compositing manager, what it composited).
class QtScreenCapture : public ScreenCapture {
public:
    std::optional<std::vector<std::uint8_t>> capturePNG() override;
};

}  // namespace kivrel
