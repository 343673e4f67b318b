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
    /// A selection that shows window content starts, and its overlay is about to show: a
    /// capture that cuts windows from a picture of the screen takes the picture now, before
    /// the overlay covers them, and cuts this selection's windows from it.
    virtual void selectionStarts() {}
    /// The selection ended: what `selectionStarts` kept can go.
    virtual void selectionEnds() {}
};

}  // namespace kivrel
