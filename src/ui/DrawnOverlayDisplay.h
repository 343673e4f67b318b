#pragma once

#include <QTimer>
#include <memory>

#include "agent/overlay/OverlayDisplay.h"
#include "platform/DrawnOverlay.h"
#include "platform/Screens.h"

namespace kivrel {

class OverlayWidget;

/// The overlay on a desktop that draws it itself (GNOME Shell): each state of the
/// overlay becomes a scene handed over to the desktop, the outline as geometry and
/// colours, the panel as the pixels `OverlayWidget` paints (the drawing the overlay has
/// on every other desktop). The desktop glides and fades between scenes at its screen's
/// rate, so the agent shows each move's end with the easing the controller asked for.
///
/// Redraws asked for within one turn of the event loop (a move sets the frame several
/// times) are handed over once, when control returns to the loop.
class DrawnOverlayDisplay : public OverlayDisplay {
public:
    DrawnOverlayDisplay(DrawnOverlay& desktop, Screens& screens);
    ~DrawnOverlayDisplay() override;

    void update(const TBXTransparentWindow& window) override;
    float backingScaleFactor(const Rect& frame) override;
    bool easesItself() const override { return true; }

    /// The scene of the window as it is now; `mainScreenHeight` turns the overlay's
    /// upward frames into the window list's downward ones.
    DrawnOverlay::Scene sceneOf(const TBXTransparentWindow& window, float mainScreenHeight);
    /// Hands over what the latest update asked for (at once, not at the loop's turn).
    void flush();

private:
    DrawnOverlay& desktop_;
    Screens& screens_;
    std::unique_ptr<OverlayWidget> painter_;
    QTimer turn_;
    const TBXTransparentWindow* window_ = nullptr;
    double easing_ = 0;
    bool shown_ = false;
    DrawnOverlay::Scene last_;  // the scene shown, without its easing
};

}  // namespace kivrel
