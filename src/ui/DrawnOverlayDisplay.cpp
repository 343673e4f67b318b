#include "ui/DrawnOverlayDisplay.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "agent/overlay/TBXTransparentWindow.h"
#include "ui/OverlayWidget.h"

namespace kivrel {

DrawnOverlayDisplay::DrawnOverlayDisplay(DrawnOverlay& desktop, Screens& screens)
    : desktop_(desktop), screens_(screens), painter_(std::make_unique<OverlayWidget>()) {
    turn_.setSingleShot(true);
    turn_.setInterval(0);
    QObject::connect(&turn_, &QTimer::timeout, [this] { flush(); });
}

DrawnOverlayDisplay::~DrawnOverlayDisplay() = default;

void DrawnOverlayDisplay::update(const TBXTransparentWindow& window) {
    window_ = &window;
    // A move's easing holds for the redraws of its turn, whichever comes last.
    easing_ = std::max(easing_, window.easing());
    if (!turn_.isActive()) turn_.start();
}

float DrawnOverlayDisplay::backingScaleFactor(const Rect& frame) {
    const float height = screens_.mainScreenHeight();
    return desktop_.scaleAt({frame.x, height - frame.y - frame.height, frame.width, frame.height});
}

void DrawnOverlayDisplay::flush() {
    turn_.stop();
    const double easing = std::exchange(easing_, 0);
    if (!window_) return;
    if (!window_->isVisible()) {
        if (shown_) desktop_.hide();
        shown_ = false;
        return;
    }
    DrawnOverlay::Scene scene = sceneOf(*window_, screens_.mainScreenHeight());
    // The follow loop redraws the overlay several times a second: what the desktop
    // shows already is not handed over again.
    if (shown_ && scene == last_) return;
    last_ = scene;
    // An easing needs something shown to ease from.
    scene.easing = shown_ ? easing : 0;
    shown_ = desktop_.show(scene);
}

DrawnOverlay::Scene DrawnOverlayDisplay::sceneOf(const TBXTransparentWindow& window,
                                                 float mainScreenHeight) {
    const TBXOverlayView& view = window.contentView();
    const Rect f = window.frame();
    // The overlay's frame is the selected window's, widened by the insets to hold the
    // panel; the outline lies on the window's own frame.
    const float left = f.x, top = mainScreenHeight - f.y - f.height;
    DrawnOverlay::Scene scene;
    scene.window = {left + view.xInset(), top + view.yInset(), f.width - 2 * view.xInset(),
                    f.height - 2 * view.yInset()};
    scene.stroke = view.strokeColor();
    scene.fill = view.fillColor();
    const float scale = window.backingScaleFactor(f);
    scene.lineWidth = TBXOverlayView::kOutlineWidth * scale;
    scene.cornerRadius = 10;
    painter_->present(window, true);
    QRectF area;
    for (const QRectF& r : painter_->panelRects()) area = area.united(r);
    area = area.toAlignedRect();
    if (area.isEmpty()) return scene;
    const QImage image = painter_->paintedPanels(area);
    DrawnOverlay::Panel panel;
    panel.frame = {left + static_cast<float>(area.x()), top + static_cast<float>(area.y()),
                   static_cast<float>(area.width()), static_cast<float>(area.height())};
    panel.width = image.width();
    panel.height = image.height();
    panel.pixels.resize(static_cast<std::size_t>(panel.width) * panel.height);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(panel.pixels.data() + static_cast<std::size_t>(y) * panel.width,
                    image.constScanLine(y), static_cast<std::size_t>(panel.width) * 4);
    scene.panel = std::move(panel);
    return scene;
}

}  // namespace kivrel
