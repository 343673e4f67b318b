#pragma once

#include "platform/WindowCapture.h"
#include "sim/SimDesktop.h"

namespace kivrel {

/// Pictures of the simulated desktop's windows.
class SimWindowCapture : public WindowCapture {
public:
    explicit SimWindowCapture(SimDesktop& desktop) : desktop_(desktop) {}
    std::shared_ptr<const PlatformImage> captureWindow(std::uint32_t windowID) override;

private:
    SimDesktop& desktop_;
};

}  // namespace kivrel
