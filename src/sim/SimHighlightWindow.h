#pragma once

#include "agent/HighlightWindow.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// The guide's highlight on the simulated desktop: where it is, how opaque, whether on
/// screen, and how often it was brought on screen. The trace tells when it comes, moves
/// and goes (not each step of a fade).
class SimHighlightWindow : public HighlightWindow {
public:
    void setTrace(SimTrace* trace) { trace_ = trace; }

    void setAlphaValue(double alpha) override { alpha_ = alpha; }
    void setFrame(const Rect& frame, bool display) override;
    void orderFrontAndMakeKey() override;
    void orderOut() override;

    double alpha() const { return alpha_; }
    const Rect& frame() const { return frame_; }
    bool isVisible() const { return visible_; }
    int timesOrderedFront() const { return orderedFront_; }

private:
    void note(const std::string& what);

    double alpha_ = 1;
    Rect frame_;
    bool visible_ = false;
    int orderedFront_ = 0;
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
