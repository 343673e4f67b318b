#pragma once

#include <QPainterPath>
#include <QTransform>
#include <vector>

class QPainter;
class QImage;

namespace kivrel {

class TBXTransparentWindow;
class TBXHUDView;
class ViewNode;
class PlatformImage;

/// Draws the agent's view tree of the overlay (the tint, the outline, the preview and the
/// panels) with any QPainter: a window's (`OverlayWidget`) or a picture's that the desktop
/// shows (`QtOverlayDisplay` on a layer shell). The tree's y axis grows upward, Qt's
/// downward: it is turned here. The tree is in the window list's pixels; the painter's
/// transform takes those to the device's.
class OverlayPainter {
public:
    /// The window to draw (read at every paint) and whether it may be translucent;
    /// `lineScale` device pixels for each pixel of the tree's lines' widths.
    void present(const TBXTransparentWindow& window, bool translucent, qreal lineScale = 1);
    bool hasWindow() const { return window_ != nullptr; }
    bool translucent() const { return translucent_; }

    /// Draws the tree; `fromTree` takes the tree's pixels (from its top-left corner) to
    /// the painter's.
    void paint(QPainter& painter, const QTransform& fromTree) const;

    /// The outline as Qt draws it, in the tree's pixels from its top-left corner.
    QPainterPath outline() const;
    /// Where each visible panel lies, in the tree's pixels from its top-left corner.
    std::vector<QRectF> panelRects() const;
    /// The visible panels painted alone, as `paint` paints them, on a transparent image of
    /// `area` (the tree's pixels from its top-left corner, as `panelRects`).
    QImage paintedPanels(const QRectF& area) const;

    /// The image as Qt draws it; a named icon at `size` pixels.
    static QImage imageOf(const PlatformImage* image, int size = 64);

private:
    QPointF flip(float x, float y) const;
    QRectF flip(float x, float y, float w, float h) const;
    void paintPanels(QPainter& painter, const ViewNode& view, QPointF origin, qreal opacity) const;
    void paintPanel(QPainter& painter, const TBXHUDView& panel, QPointF origin) const;
    void collectPanels(const ViewNode& view, QPointF origin, std::vector<QRectF>& out) const;

    const TBXTransparentWindow* window_ = nullptr;
    bool translucent_ = true;
    qreal lineScale_ = 1;
};

}  // namespace kivrel
