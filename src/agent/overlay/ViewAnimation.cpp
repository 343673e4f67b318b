/*
 * Moves frames and opacities from recorded starts to given ends by elapsed time, not by counting
 * ticks, so a late tick skips ahead instead of stretching the animation. After start, tick
 * reschedules itself; its last step and stop both go through apply(1) and then finish.
 */
#include "agent/overlay/ViewAnimation.h"

#include <algorithm>

namespace kivrel {

namespace {

constexpr char kTick[] = "tick";

Rect interpolate(const Rect& a, const Rect& b, double t) {
    auto mix = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
    return {mix(a.x, b.x), mix(a.y, b.y), mix(a.width, b.width), mix(a.height, b.height)};
}

}  // namespace

ViewAnimation::ViewAnimation(RunLoop& runLoop, TBXTransparentWindow& window,
                             std::vector<Part> parts, double duration)
    : runLoop_(runLoop), window_(window), parts_(std::move(parts)), duration_(duration) {}

ViewAnimation::~ViewAnimation() {
    // The queued call captures this, so it must not outlive the object.
    runLoop_.cancelPreviousPerformRequests(this, kTick);
}

void ViewAnimation::start() {
    from_.clear();
    for (const Part& p : parts_) {
        Rect current = p.view ? p.view->frame() : window_.frame();
        from_.push_back(p.startFrame.value_or(current));
        if (p.view && p.effect == Effect::kFadeIn) {
            p.view->setHidden(false);
            p.view->setAlpha(0);
        }
    }
    startTime_ = runLoop_.now();
    running_ = true;
    apply(0);
    runLoop_.performAfterDelay(this, kTick, kFrameInterval, [this] { tick(); });
}

void ViewAnimation::stop() {
    if (!running_) return;
    runLoop_.cancelPreviousPerformRequests(this, kTick);
    apply(1);
    finish();
}

void ViewAnimation::tick() {
    if (!running_) return;
    const double remaining = startTime_ + duration_ - runLoop_.now();
    // Tested before the division below, so a zero duration ends here.
    if (remaining <= 1e-9) {
        apply(1);
        finish();
        return;
    }
    // With a duration of 0.2 and 0.05 remaining, t is 0.75. The delay shrinks to what remains,
    // which aims the last tick at the end.
    apply(std::clamp(1 - remaining / duration_, 0.0, 1.0));
    runLoop_.performAfterDelay(this, kTick, std::min(kFrameInterval, remaining),
                               [this] { tick(); });
}

void ViewAnimation::apply(double t) {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Part& p = parts_[i];
        Rect frame = interpolate(from_[i], p.endFrame, t);
        if (!p.view) {
            // No redraw here: the single display() after the loop shows all parts moved together.
            window_.setFrame(frame, false);
            continue;
        }
        p.view->setFrame(frame);
        if (p.effect == Effect::kFadeIn) p.view->setAlpha(static_cast<float>(t));
        if (p.effect == Effect::kFadeOut) {
            p.view->setAlpha(static_cast<float>(1 - t));
            if (t >= 1) p.view->setHidden(true);
        }
    }
    window_.display();
}

void ViewAnimation::finish() {
    running_ = false;
    if (onEnd_) {
        // Taken out before the call, so the callback runs once and may itself set a new one or
        // call start again.
        auto onEnd = std::move(onEnd_);
        onEnd_ = nullptr;
        onEnd();
    }
}

}  // namespace kivrel
