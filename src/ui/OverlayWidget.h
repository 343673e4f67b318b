#pragma once

#include <QPainterPath>
#include <QWidget>

#include "base/Constants.h"

namespace kivrel {

class TBXTransparentWindow;
class TBXHUDView;
class ViewNode;
class PlatformImage;

/// The overlay window on screen: draws the agent's view tree with its y axis turned
/// from upward (the tree's) to downward (Qt's). The tree is in device pixels, the
/// widget in Qt's device-independent pixels: it draws in device pixels, `ratio` of them
/// to each of its own, shifted by `offset` device pixels where Qt placed the native
/// window off the tree's origin by a rounding.
class OverlayWidget : public QWidget {
public:
    /// The overlay window's title, by which the desktop's rules find it.
    static constexpr const char* kTitle = kOverlayWindowTitle;

    OverlayWidget();

    /// Makes the overlay an ordinary window of the desktop that takes the keyboard when
    /// it shows (where a client can see keys only in its focused window).
    void takeKeyboard();

    /// Takes the window to draw (the tree is read at every paint), whether it may be
    /// translucent, the device pixels per widget pixel and the shift.
    void present(const TBXTransparentWindow& window, bool translucent, qreal ratio = 1,
                 QPointF offset = {});

    /// The outline as Qt draws it, in device pixels from the tree's top-left corner.
    QPainterPath outline() const;
    /// Where each visible panel lies, in device pixels from the tree's top-left corner.
    std::vector<QRectF> panelRects() const;

    /// The visible panels painted alone, as `paintEvent` paints them, on a transparent
    /// image of `area` (device pixels from the tree's top-left corner, as `panelRects`).
    QImage paintedPanels(const QRectF& area);

    /// The image as Qt draws it; a named icon at `size` pixels.
    static QImage imageOf(const PlatformImage* image, int size = 64);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF flip(float x, float y) const;
    QRectF flip(float x, float y, float w, float h) const;
    void paintPanels(QPainter& painter, const ViewNode& view, QPointF origin, qreal opacity);
    void paintPanel(QPainter& painter, const TBXHUDView& panel, QPointF origin);
    void collectPanels(const ViewNode& view, QPointF origin, std::vector<QRectF>& out) const;

    /// From the tree's device pixels to the widget's pixels.
    QTransform toWidget() const;

    const TBXTransparentWindow* window_ = nullptr;
    bool translucent_ = true;
    qreal ratio_ = 1;
    QPointF offset_;
};

}  // namespace kivrel
