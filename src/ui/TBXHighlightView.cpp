#include "ui/TBXHighlightView.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

namespace kivrel {

namespace {

const QColor kSystemRed(255, 59, 48);
/// Where the drawing sits within the covered window, from its bottom-left corner.
constexpr QPointF kOffset(10, 40);
constexpr QRectF kBox(1.5, 1.5, 357, 27);
constexpr qreal kCornerRadius = 10;
constexpr qreal kBoxLineWidth = 3;
constexpr QPointF kArrowTip(20, 35);
constexpr qreal kArrowRotation = 240;
constexpr QPointF kTextOrigin(20, 65);
constexpr int kTextSize = 18;

}  // namespace

TBXHighlightView::TBXHighlightView(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
    setAttribute(Qt::WA_TranslucentBackground);
}

QPainterPath TBXHighlightView::arrowOutline() {
    QPainterPath path({0, 0});
    for (QPointF p : {QPointF(-12, -8), QPointF(-9, -1.5), QPointF(-29, -1.5), QPointF(-29, 1.5),
                      QPointF(-9, 1.5), QPointF(-12, 8)})
        path.lineTo(p);
    path.closeSubpath();
    return path;
}

void TBXHighlightView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawRect(painter);
}

void TBXHighlightView::drawRect(QPainter& painter) {
    painter.save();
    // Bottom-left origin, y upwards, then shifted to where the checkbox row lies.
    painter.translate(0, height());
    painter.scale(1, -1);
    painter.translate(kOffset);
    painter.setPen(QPen(kSystemRed, kBoxLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(kBox, kCornerRadius, kCornerRadius);
    drawArrowAt(painter, kArrowTip, kArrowRotation);
    painter.restore();

    // Text is drawn unflipped: its origin is the bottom-left corner of its line.
    QFont font = painter.font();
    font.setPixelSize(kTextSize);
    painter.setFont(font);
    painter.setPen(kSystemRed);
    const QPointF origin = kOffset + kTextOrigin;
    const qreal baseline = height() - origin.y() - QFontMetricsF(font).descent();
    painter.drawText(QPointF(origin.x(), baseline), QString::fromLatin1(kText));
}

void TBXHighlightView::drawArrowAt(QPainter& painter, QPointF tip, qreal degrees) {
    painter.save();
    painter.translate(tip);
    // With y upwards, a positive angle turns counter-clockwise.
    painter.rotate(degrees);
    painter.setPen(QPen(kSystemRed, 1));
    painter.setBrush(kSystemRed);
    painter.drawPath(arrowOutline());
    painter.restore();
}

}  // namespace kivrel
