#pragma once

#include "platform/Accessibility.h"
#include "sim/SimDesktop.h"

namespace kivrel {

/// Accessibility on the simulated desktop: an application's windows with their
/// top-left positions and sizes, as long as access is on and the application publishes
/// them. An element is the window's number.
class SimAccessibility : public Accessibility {
public:
    explicit SimAccessibility(SimDesktop& desktop) : desktop_(desktop) {}

    void setEnabled(bool enabled) { enabled_ = enabled; }

    bool isEnabled() override { return enabled_; }
    std::optional<std::vector<AXWindow>> windowsOfApplication(std::int32_t pid) override;
    bool raise(std::int32_t pid, std::uint64_t element) override;

private:
    SimDesktop& desktop_;
    bool enabled_ = true;
};

}  // namespace kivrel
