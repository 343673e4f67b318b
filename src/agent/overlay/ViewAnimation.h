#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "agent/overlay/TBXTransparentWindow.h"
#include "agent/overlay/ViewNode.h"
#include "platform/RunLoop.h"

namespace kivrel {

/// Moves and fades the overlay's window and views together over a short time, on a
/// linear curve, driven by the run loop's delayed calls.
class ViewAnimation {
public:
    enum class Effect { kNone, kFadeIn, kFadeOut };

    /// One animated object: the overlay window (no view), or a view.
    struct Part {
        std::shared_ptr<ViewNode> view;  // nothing: the window
        std::optional<Rect> startFrame;  // nothing: where it is when the animation starts
        Rect endFrame;
        Effect effect = Effect::kNone;
    };

    static constexpr double kFrameInterval = 1.0 / 60;

    ViewAnimation(RunLoop& runLoop, TBXTransparentWindow& window, std::vector<Part> parts,
                  double duration);
    ~ViewAnimation();
    ViewAnimation(const ViewAnimation&) = delete;
    ViewAnimation& operator=(const ViewAnimation&) = delete;

    void start();
    /// Ends a running animation at once with every object at its end state.
    void stop();
    bool isAnimating() const { return running_; }
    /// Called once when the animation has reached its end (or was stopped).
    void setOnEnd(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }

private:
    void tick();
    void apply(double progress);
    void finish();

    RunLoop& runLoop_;
    TBXTransparentWindow& window_;
    std::vector<Part> parts_;
    std::vector<Rect> from_;
    double duration_;
    double startTime_ = 0;
    bool running_ = false;
    std::function<void()> onEnd_;
};

}  // namespace kivrel
