#pragma once

#include <string>
#include <vector>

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
    /// Plays a display that glides and fades by itself (as GNOME Shell draws the overlay).
    bool easesItself() const override { return easesItself_; }
    void setEasesItself(bool eases) { easesItself_ = eases; }
    /// The easing asked for at each update, in order.
    const std::vector<double>& easings() const { return easings_; }

    int updates() const { return updates_; }
    /// The text of the panel on screen ("App / Title"), empty when none is shown.
    static std::string panelText(const TBXTransparentWindow& window);

private:
    SimTrace* trace_ = nullptr;
    int updates_ = 0;
    float scale_ = 1;
    bool easesItself_ = false;
    std::vector<double> easings_;
    std::string last_;
};

}  // namespace kivrel
