#pragma once

#include <cstdint>
#include <memory>

#include "agent/overlay/TBXOverlayView.h"
#include "base/Rect.h"

namespace kivrel {

class OverlayDisplay;

/// The borderless, transparent window that carries the overlay. It never takes focus
/// or clicks. Its content view always fills it.
class TBXTransparentWindow {
public:
    /// The floating window level.
    static constexpr std::int32_t kFloatingWindowLevel = 3;

    TBXTransparentWindow(OverlayDisplay& display, std::shared_ptr<TBXOverlayView> content);

    const Rect& frame() const { return frame_; }
    /// Moves and sizes the window (and its content view); redraws when `display`.
    void setFrame(const Rect& frame, bool display = true);
    std::int32_t level() const { return level_; }
    void setLevel(std::int32_t level);
    bool isVisible() const { return visible_; }
    /// Brings the window on screen in front.
    void orderFront();
    /// Takes the window off screen.
    void orderOut();
    /// Redraws the window and its views as they are now.
    void display();
    /// The scale of the screen that shows most of `frame` (see OverlayDisplay).
    float backingScaleFactor(const Rect& frame) const;
    /// Whether the display eases the overlay itself (see OverlayDisplay::easesItself).
    bool displayEasesItself() const;
    /// The seconds over which such a display eases from what it showed to the next
    /// display; 0 for none.
    double easing() const { return easing_; }
    void setEasing(double seconds) { easing_ = seconds; }

    TBXOverlayView& contentView() const { return *content_; }
    const std::shared_ptr<TBXOverlayView>& contentViewPointer() const { return content_; }

private:
    OverlayDisplay& display_;
    std::shared_ptr<TBXOverlayView> content_;
    Rect frame_;
    std::int32_t level_ = kFloatingWindowLevel;
    bool visible_ = false;
    double easing_ = 0;
};

}  // namespace kivrel
