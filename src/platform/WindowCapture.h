#pragma once

#include <cstdint>
#include <memory>

#include "platform/PlatformImage.h"

namespace kivrel {

/// Pictures of windows.
class WindowCapture {
public:
    virtual ~WindowCapture() = default;
    /// The content of one window alone, without its frame; nothing when it cannot be taken.
    virtual std::shared_ptr<const PlatformImage> captureWindow(std::uint32_t windowID) = 0;
};

}  // namespace kivrel
