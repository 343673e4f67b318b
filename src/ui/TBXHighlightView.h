#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QWidget>

namespace kivrel {

/// What the access guide draws over the settings host's window: a red rounded box
/// around the checkbox to tick, a red arrow pointing at it and the words "Select this
/// checkbox". Laid out with the origin at the bottom left, y growing upwards, as large
/// as the window it covers.
class TBXHighlightView : public QWidget {
public:
    static constexpr char kText[] = "Select this checkbox";

    explicit TBXHighlightView(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    /// The arrow's outline: 29 points long along the positive x axis, tip at the origin,
    /// head 16 points wide, shaft 3 points wide.
    static QPainterPath arrowOutline();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawRect(QPainter& painter);
    void drawArrowAt(QPainter& painter, QPointF tip, qreal degrees);
};

}  // namespace kivrel
