/*
 * Shows the overlay in a frameless window that lets input through. `present` stores the scale and
 * the shift, hands the tree to `painter_` and asks for a repaint; until it has been called,
 * `paintEvent` draws nothing. Where the window may not be translucent, it is cut to a mask
 * instead.
 */
#include "ui/OverlayWidget.h"

#include <QPainter>
#include <QPainterPathStroker>

namespace kivrel {

OverlayWidget::OverlayWidget()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::Tool) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setWindowTitle(kTitle);
}

void OverlayWidget::takeKeyboard() {
    // This replaces the constructor's flags as a whole, and Qt hides a visible window whose flags
    // change, so it has to be shown again afterwards.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setAttribute(Qt::WA_X11DoNotAcceptFocus, false);
}

QTransform OverlayWidget::toWidget() const {
    // The shift applies first, then the scale: at ratio 2 and offset (1, 0) the tree's point (9,
    // 4) becomes (5, 2).
    return QTransform::fromScale(1 / ratio_, 1 / ratio_).translate(offset_.x(), offset_.y());
}

void OverlayWidget::present(const TBXTransparentWindow& window, bool translucent, qreal ratio,
                            QPointF offset) {
    ratio_ = ratio > 0 ? ratio : 1;
    offset_ = offset;
    painter_.present(window, translucent, ratio_);
    if (!translucent) {
        // Only the outline and the panels show; the window is cut to them, in the widget's
        // pixels.
        QPainterPathStroker ring;
        ring.setWidth(3 * ratio_);
        const QTransform t = toWidget();
        QRegion region(t.map(ring.createStroke(outline())).toFillPolygon().toPolygon());
        for (const QRectF& r : panelRects()) region += t.mapRect(r).toAlignedRect();
        setMask(region);
    } else {
        clearMask();
    }
    QWidget::update();
}

void OverlayWidget::paintEvent(QPaintEvent*) {
    if (!painter_.hasWindow()) return;
    QPainter p(this);
    // Source mode overwrites; blending transparent over old pixels would leave them there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // From here on in device pixels, as the tree is.
    painter_.paint(p, toWidget());
}

}  // namespace kivrel
