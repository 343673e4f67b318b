#pragma once

#include <functional>
#include <memory>

#include "agent/overlay/OverlayDisplay.h"
#include "platform/OverlaySurfaces.h"
#include "platform/Screens.h"
#include "ui/OverlayPainter.h"

class QWidget;
class QRectF;

namespace kivrel {

class OverlayWidget;

/// Puts the overlay on an X11 screen as a frameless, click-through, translucent window
/// that the window manager never sees (so it never shows in the window list), drawing
/// the outline, the tint, the preview and the panels of the agent's view tree. Without
/// a compositing manager translucency is not available: the window is then shaped to
/// the outline and the panels, and the tint is left out.
///
/// This is where device pixels (the window list's, and the overlay's tree) meet Qt's
/// device-independent pixels: the overlay goes on the screen that shows most of it, at
/// that screen's scale, whatever Qt chose it from (QT_SCALE_FACTOR,
/// QT_SCREEN_SCALE_FACTORS, Xft.dpi).
class QtOverlayDisplay : public OverlayDisplay {
public:
    /// `compositing` tells whether a compositing manager runs now.
    QtOverlayDisplay(Screens& screens, std::function<bool()> compositing);
    ~QtOverlayDisplay() override;

    void update(const TBXTransparentWindow& window) override;
    float backingScaleFactor(const Rect& frame) override;
    QWidget* widget() const;

    /// Where clients cannot place their windows (Wayland): the overlay covers the whole
    /// screen it shows on and draws the selection at its place, and it takes the
    /// keyboard while it is up. The desktop puts it at the screen's corner; `place`, when
    /// given, is told that screen (Qt's logical pixels) each time before it shows.
    void coverScreen(std::function<void(const Rect& screen)> place = {});
    /// Where the desktop shows the overlay above every window from pictures (a layer
    /// shell): the overlay is drawn into each output's picture that it reaches, at that
    /// output's scale, and no window of the agent's shows. The window list's units are
    /// then the outputs' logical pixels, as the panel's points are.
    void drawOn(OverlaySurfaces& surfaces);

private:
    void updateSurfaces(const TBXTransparentWindow& window);
    void releaseMemory();
    /// The frame in the window list's space: device pixels, top-left origin.
    QRectF deviceRect(const Rect& frame);

    Screens& screens_;
    std::function<bool()> compositing_;
    std::unique_ptr<OverlayWidget> widget_;
    bool translucent_ = true;
    bool coversScreen_ = false;
    OverlaySurfaces* surfaces_ = nullptr;
    OverlayPainter painter_;  // draws into the surfaces' pictures
    bool surfacesShown_ = false;
    std::function<void(const Rect&)> place_;
};

}  // namespace kivrel
