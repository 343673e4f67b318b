#pragma once

#include <QWidget>

#include "base/Constants.h"
#include "ui/OverlayPainter.h"

namespace kivrel {

class TBXTransparentWindow;
class PlatformImage;

/// The overlay window on screen: draws the agent's view tree (`OverlayPainter`). The tree
/// is in device pixels, the widget in Qt's device-independent pixels: it draws in device
/// pixels, `ratio` of them to each of its own, shifted by `offset` device pixels where Qt
/// placed the native window off the tree's origin by a rounding.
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
    QPainterPath outline() const { return painter_.outline(); }
    /// Where each visible panel lies, in device pixels from the tree's top-left corner.
    std::vector<QRectF> panelRects() const { return painter_.panelRects(); }

    /// The image as Qt draws it; a named icon at `size` pixels.
    static QImage imageOf(const PlatformImage* image, int size = 64) {
        return OverlayPainter::imageOf(image, size);
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// From the tree's device pixels to the widget's pixels.
    QTransform toWidget() const;

    OverlayPainter painter_;
    qreal ratio_ = 1;
    QPointF offset_;
};

}  // namespace kivrel
