#pragma once

#include <QPainterPath>
#include <QWidget>

namespace kivrel {

class TBXTransparentWindow;
class TBXHUDView;
class ViewNode;
class PlatformImage;

/// The overlay window on screen: draws the agent's view tree with its y axis turned
/// from upward (the tree's) to downward (Qt's).
class OverlayWidget : public QWidget {
public:
    OverlayWidget();

    /// Takes the window to draw (the tree is read at every paint) and whether it may be
    /// translucent.
    void present(const TBXTransparentWindow& window, bool translucent);

    /// The outline as Qt draws it.
    QPainterPath outline() const;
    /// Where each visible panel lies, in the widget's coordinates.
    std::vector<QRectF> panelRects() const;

    static QImage imageOf(const PlatformImage* image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF flip(float x, float y) const;
    QRectF flip(float x, float y, float w, float h) const;
    void paintPanels(QPainter& painter, const ViewNode& view, QPointF origin, qreal opacity);
    void paintPanel(QPainter& painter, const TBXHUDView& panel, QPointF origin);
    void collectPanels(const ViewNode& view, QPointF origin, std::vector<QRectF>& out) const;

    const TBXTransparentWindow* window_ = nullptr;
    bool translucent_ = true;
};

}  // namespace kivrel
