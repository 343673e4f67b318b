#include "ui/QtOverlayDisplay.h"

#include <malloc.h>

#include <QTimer>
#include <QWindow>
#include <cmath>

#include "agent/overlay/TBXTransparentWindow.h"
#include "ui/OverlayWidget.h"

namespace kivrel {

QtOverlayDisplay::QtOverlayDisplay(Screens& screens, std::function<bool()> compositing)
    : screens_(screens),
      compositing_(std::move(compositing)),
      widget_(std::make_unique<OverlayWidget>()) {}

QtOverlayDisplay::~QtOverlayDisplay() = default;

QWidget* QtOverlayDisplay::widget() const {
    return widget_.get();
}

void QtOverlayDisplay::update(const TBXTransparentWindow& window) {
    if (!window.isVisible()) {
        if (!widget_->isVisible()) return;
        widget_->hide();
        releaseMemory();
        return;
    }
    // Whether translucency is available is asked once each time the overlay comes up,
    // not at every redraw of a selection.
    if (!widget_->isVisible()) translucent_ = compositing_ ? compositing_() : true;
    const Rect& f = window.frame();
    // Kivrel's frames grow upward from the main screen's bottom; X11's grow downward.
    const float top = screens_.mainScreenHeight() - f.y - f.height;
    widget_->setGeometry(static_cast<int>(std::lround(f.x)), static_cast<int>(std::lround(top)),
                         std::max(1, static_cast<int>(std::lround(f.width))),
                         std::max(1, static_cast<int>(std::lround(f.height))));
    widget_->present(window, translucent_);
    if (!widget_->isVisible()) widget_->show();
    widget_->raise();
}

void QtOverlayDisplay::releaseMemory() {
    // Between selections the agent only listens: give back the window's pixels (its
    // backing store goes with the native window, made again at the next show) and the
    // heap the selection's images and texts used.
    if (QWindow* native = widget_->windowHandle()) native->destroy();
    QTimer::singleShot(0, [] { ::malloc_trim(0); });
}

}  // namespace kivrel
