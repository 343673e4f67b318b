#pragma once

#include <string>

#include "agent/overlay/OverlayDisplay.h"
#include "agent/overlay/TBXTransparentWindow.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// Shows the overlay on the simulated desktop: remembers what is on screen and writes
/// each change a user would notice to the trace.
class SimOverlayDisplay : public OverlayDisplay {
public:
    void setTrace(SimTrace* trace) { trace_ = trace; }
    void update(const TBXTransparentWindow& window) override;
    /// One scale for every screen of the simulated desktop (1 unless a test sets one).
    float backingScaleFactor(const Rect&) override { return scale_; }
    void setBackingScaleFactor(float scale) { scale_ = scale; }

    int updates() const { return updates_; }
    /// The text of the panel on screen ("App / Title"), empty when none is shown.
    static std::string panelText(const TBXTransparentWindow& window);

private:
    SimTrace* trace_ = nullptr;
    int updates_ = 0;
    float scale_ = 1;
    std::string last_;
};

}  // namespace kivrel
