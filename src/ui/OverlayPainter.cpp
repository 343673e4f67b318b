/*
 * Draws the overlay's preview, outline, fill and panels with QPainter, or the panels alone into an
 * image. present() comes first and stores only a pointer, so the window must outlive the later
 * calls, which read its view tree afresh. The tree measures y upward and Qt downward; the flip()
 * overloads convert between them using the window's height. The walks through the subviews add up
 * origins and stop at each TBXHUDView, which is handled as a whole.
 */
#include "ui/OverlayPainter.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <cmath>

#include "agent/overlay/TBXHUDView.h"
#include "agent/overlay/TBXTransparentWindow.h"
#include "linux/ArgbImage.h"
#include "linux/NamedIcon.h"
#include "ui/HUDFonts.h"

namespace kivrel {

namespace {

QColor qcolor(const Color& c) {
    return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
}

}  // namespace

void OverlayPainter::present(const TBXTransparentWindow& window, bool translucent,
                             qreal lineScale) {
    window_ = &window;
    translucent_ = translucent;
    // Zero or less falls back to 1, as Qt would draw a pen of width 0 as a one-pixel line at any
    // scale.
    lineScale_ = lineScale > 0 ? lineScale : 1;
}

void OverlayPainter::paint(QPainter& p, const QTransform& fromTree) const {
    if (!window_) return;
    const TBXOverlayView& view = window_->contentView();
    p.setRenderHint(QPainter::Antialiasing);
    // Replaces the painter's transform instead of adding to it, so fromTree must hold the whole
    // mapping.
    p.setTransform(fromTree);

    if (view.preview() && translucent_) {
        QImage preview = imageOf(view.preview().get());
        // Placed by its size in points (a picture of a scaled output has more pixels).
        const QSizeF size = preview.deviceIndependentSize();
        // Source replaces the pixels beneath instead of blending with them; the outline and fill
        // need SourceOver again.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // For example, 800 by 600 pixels at scale 2 are 400 by 300 points; with insets 10 and 20
        // in a window 400 high, the top left is (10, 400 - 20 - 300) = (10, 80).
        p.drawImage(flip(view.xInset(), view.yInset(), static_cast<float>(size.width()),
                         static_cast<float>(size.height()))
                        .topLeft(),
                    preview);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const QPainterPath path = outline();
    p.setPen(QPen(qcolor(view.strokeColor()), TBXOverlayView::kOutlineWidth * lineScale_));
    p.drawPath(path);
    // The stroke is centred on the path, so the fill, drawn second, also tints its inner half.
    if (translucent_) p.fillPath(path, qcolor(view.fillColor()));

    for (const auto& sub : view.subviews()) paintPanels(p, *sub, {0, 0}, 1.0);
}

// `size` matters only for named icons; pixel images keep their own size. Null or another kind of
// image gives a null QImage, which callers can test for.
QImage OverlayPainter::imageOf(const PlatformImage* image, int size) {
    if (auto* argb = dynamic_cast<const ArgbImage*>(image)) {
        QImage q(argb->width(), argb->height(), QImage::Format_ARGB32);
        for (int y = 0; y < argb->height(); ++y)
            std::copy_n(argb->pixels().data() + static_cast<std::size_t>(y) * argb->width(),
                        argb->width(), reinterpret_cast<std::uint32_t*>(q.scanLine(y)));
        q.setDevicePixelRatio(argb->scale());  // drawn at its size in points
        return q;
    }
    if (auto* named = dynamic_cast<const NamedIcon*>(image)) {
        // Tries the theme's icon by name, then the fallback name, then the style's computer icon.
        QIcon icon = QIcon::fromTheme(QString::fromStdString(named->name()),
                                      QIcon::fromTheme(QString::fromStdString(named->fallback())));
        if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
        return icon.pixmap(size, size).toImage();
    }
    return {};
}

QPointF OverlayPainter::flip(float x, float y) const {
    return {x, window_->frame().height - y};
}

QRectF OverlayPainter::flip(float x, float y, float w, float h) const {
    // The upper edge in Qt's terms is y + h in the tree's: in a window 300 high, y = 40 and h = 60
    // give a top of 200.
    return {x, window_->frame().height - y - h, w, h};
}

QPainterPath OverlayPainter::outline() const {
    QPainterPath path;
    if (!window_) return path;
    for (const PathElement& e : window_->contentView().outlinePath()) {
        switch (e.kind) {
            case PathElement::kMove:
                path.moveTo(flip(e.to.x, e.to.y));
                break;
            case PathElement::kLine:
                path.lineTo(flip(e.to.x, e.to.y));
                break;
            case PathElement::kCurve:
                path.cubicTo(flip(e.control1.x, e.control1.y), flip(e.control2.x, e.control2.y),
                             flip(e.to.x, e.to.y));
                break;
            case PathElement::kClose:
                path.closeSubpath();
                break;
        }
    }
    return path;
}

// Follows the same walk as paintPanels, so both find the same panels. Alpha is not looked at: a
// panel faded to 0 still has a rectangle.
void OverlayPainter::collectPanels(const ViewNode& view, QPointF origin,
                                   std::vector<QRectF>& out) const {
    if (view.hidden()) return;
    QPointF at = origin + QPointF(view.frame().x, view.frame().y);
    if (dynamic_cast<const TBXHUDView*>(&view)) {
        out.push_back(flip(static_cast<float>(at.x()), static_cast<float>(at.y()),
                           view.frame().width, view.frame().height));
        return;
    }
    for (const auto& sub : view.subviews()) collectPanels(*sub, at, out);
}

std::vector<QRectF> OverlayPainter::panelRects() const {
    std::vector<QRectF> rects;
    if (window_)
        for (const auto& sub : window_->contentView().subviews())
            collectPanels(*sub, {0, 0}, rects);
    return rects;
}

QImage OverlayPainter::paintedPanels(const QRectF& area) const {
    // DrawnOverlayDisplay copies these rows at four bytes a pixel, so the format must stay 32-bit.
    // The size is rounded, hence that caller aligns the area to whole numbers first.
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty area gives a null image, which no painter can draw on.
    if (!window_ || image.isNull()) return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Brings the area's corner to the image's origin: with an area at (30, 50), a panel at (35,
    // 60) lands at (5, 10).
    p.translate(-area.topLeft());
    for (const auto& sub : window_->contentView().subviews()) paintPanels(p, *sub, {0, 0}, 1.0);
    return image;
}

void OverlayPainter::paintPanels(QPainter& p, const ViewNode& view, QPointF origin,
                                 qreal opacity) const {
    if (view.hidden()) return;
    // Opacities multiply down the tree: a panel at 0.5 inside a view at 0.5 is drawn at 0.25.
    opacity *= view.alpha();
    QPointF at = origin + QPointF(view.frame().x, view.frame().y);
    if (auto* panel = dynamic_cast<const TBXHUDView*>(&view)) {
        // Keeps this panel's opacity, pen and font from reaching whatever is drawn next.
        p.save();
        p.setOpacity(opacity);
        paintPanel(p, *panel, at);
        p.restore();
        return;
    }
    for (const auto& sub : view.subviews()) paintPanels(p, *sub, at, opacity);
}

void OverlayPainter::paintPanel(QPainter& p, const TBXHUDView& panel, QPointF at) const {
    // Maps a rectangle measured from the panel's lower left corner. With the panel at (10, 20) in
    // a window 200 high, {5, 30, 100, 12} starts at x = 15, y = 200 - 50 - 12 = 138.
    auto local = [&](const Rect& r) {
        return flip(static_cast<float>(at.x()) + r.x, static_cast<float>(at.y()) + r.y, r.width,
                    r.height);
    };
    const Rect frame = panel.frame();
    QPainterPath background;
    // Starts at 0, 0 because `at` already includes the panel's own origin.
    background.addRoundedRect(local({0, 0, frame.width, frame.height}), panel.cornerRadius(),
                              panel.cornerRadius());
    p.fillPath(background, QColor::fromHsvF(0, 0, 0.15f, translucent_ ? 0.65f : 1.0f));
    if (panel.applicationImage()) {
        QImage icon = imageOf(panel.applicationImage().get(),
                              static_cast<int>(std::lround(panel.iconFrame().width)));
        if (!icon.isNull()) p.drawImage(local(panel.iconFrame()), icon);
    }
    p.setPen(Qt::white);
    p.setFont(HUDFonts::font(panel.appNameSize()));
    // Lines longer than the panel allows end in an ellipsis.
    const auto elided = [&p](const std::string& text, const Rect& line) {
        return p.fontMetrics().elidedText(QString::fromStdString(text), Qt::ElideRight,
                                          static_cast<int>(std::ceil(line.width)));
    };
    p.drawText(local(panel.appFrame()), Qt::AlignLeft | Qt::AlignTop,
               elided(panel.appName(), panel.appFrame()));
    p.setFont(HUDFonts::font(panel.windowTitleSize()));
    p.drawText(local(panel.windowFrame()), Qt::AlignLeft | Qt::AlignTop,
               elided(panel.windowTitle(), panel.windowFrame()));
}

}  // namespace kivrel
