#include "ui/QtOverlayDisplay.h"

#include <malloc.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "agent/overlay/TBXTransparentWindow.h"
#include "ui/OverlayWidget.h"

namespace kivrel {

namespace {

/// A screen as the X server has it: Qt keeps a screen's top-left corner where it is
/// in device pixels and divides its size by the screen's scale.
QRectF nativeGeometry(const QScreen* screen) {
    const QRect g = screen->geometry();
    return {QPointF(g.topLeft()), QSizeF(g.size()) * screen->devicePixelRatio()};
}

/// The screen that shows most of a rectangle in device pixels; the primary one when none
/// does.
QScreen* screenShowing(const QRectF& device) {
    QScreen* best = QGuiApplication::primaryScreen();
    qreal most = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRectF common = nativeGeometry(screen).intersected(device);
        const qreal area = common.width() * common.height();
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    return best;
}

/// Where Qt puts a widget of this device-pixel rectangle on the screen: its geometry in
/// Qt's pixels, and how far the rounding of that geometry moved it in device pixels.
struct Placement {
    QRect geometry;
    QPointF offset;
};

Placement placementOn(const QScreen* screen, const QRectF& device) {
    const qreal ratio = screen ? screen->devicePixelRatio() : 1;
    const QPointF origin = screen ? nativeGeometry(screen).topLeft() : QPointF();
    const QPointF logical = origin + (device.topLeft() - origin) / ratio;
    const QPoint at(static_cast<int>(std::floor(logical.x())),
                    static_cast<int>(std::floor(logical.y())));
    // Qt maps the widget's corner back to device pixels by the same scale, rounded.
    const QPointF native = origin + (QPointF(at) - origin) * ratio;
    const QPointF placed(std::round(native.x()), std::round(native.y()));
    const QPointF offset = device.topLeft() - placed;
    const int width =
        std::max(1, static_cast<int>(std::ceil((device.width() + offset.x()) / ratio)));
    const int height =
        std::max(1, static_cast<int>(std::ceil((device.height() + offset.y()) / ratio)));
    return {QRect(at, QSize(width, height)), offset};
}

}  // namespace

QtOverlayDisplay::QtOverlayDisplay(Screens& screens, std::function<bool()> compositing)
    : screens_(screens),
      compositing_(std::move(compositing)),
      widget_(std::make_unique<OverlayWidget>()) {}

QtOverlayDisplay::~QtOverlayDisplay() = default;

QWidget* QtOverlayDisplay::widget() const {
    return widget_.get();
}

void QtOverlayDisplay::update(const TBXTransparentWindow& window) {
    if (surfaces_) {
        updateSurfaces(window);
        return;
    }
    if (!window.isVisible()) {
        if (!widget_->isVisible()) return;
        widget_->hide();
        releaseMemory();
        return;
    }
    // Whether translucency is available is asked once each time the overlay comes up,
    // not at every redraw of a selection.
    if (!widget_->isVisible()) translucent_ = compositing_ ? compositing_() : true;
    const QRectF device = deviceRect(window.frame());
    QScreen* screen = screenShowing(device);
    const Placement placement =
        coversScreen_ && screen
            ? Placement{screen->geometry(), device.topLeft() - nativeGeometry(screen).topLeft()}
            : placementOn(screen, device);
    const bool otherScreen = screen && widget_->screen() != screen;
    if (otherScreen) widget_->setScreen(screen);
    if (coversScreen_ && screen && place_ && (otherScreen || !widget_->isVisible())) {
        const QRect g = screen->geometry();
        place_(Rect{static_cast<float>(g.x()), static_cast<float>(g.y()),
                    static_cast<float>(g.width()), static_cast<float>(g.height())});
    }
    widget_->setGeometry(placement.geometry);
    widget_->present(window, translucent_, screen ? screen->devicePixelRatio() : 1,
                     placement.offset);
    if (!widget_->isVisible()) widget_->show();
    widget_->raise();
}

void QtOverlayDisplay::coverScreen(std::function<void(const Rect& screen)> place) {
    coversScreen_ = true;
    place_ = std::move(place);
    widget_->takeKeyboard();
}

void QtOverlayDisplay::drawOn(OverlaySurfaces& surfaces) {
    surfaces_ = &surfaces;
}

void QtOverlayDisplay::updateSurfaces(const TBXTransparentWindow& window) {
    if (!window.isVisible()) {
        if (!surfacesShown_) return;
        surfaces_->hide();
        surfacesShown_ = false;
        QTimer::singleShot(0, [] { ::malloc_trim(0); });
        return;
    }
    if (!surfacesShown_) translucent_ = compositing_ ? compositing_() : true;
    painter_.present(window, translucent_);
    const QRectF device = deviceRect(window.frame());
    const std::vector<OverlaySurfaces::Output> outputs = surfaces_->outputs();
    // Each output the overlay reaches gets its part, drawn at the output's scale; the one
    // that shows most of it takes the keyboard.
    std::size_t keyboard = 0;
    qreal most = -1;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Rect& f = outputs[i].frame;
        const QRectF frame(f.x, f.y, f.width, f.height);
        const QRectF common = frame.intersected(device);
        if (common.isEmpty()) continue;
        if (common.width() * common.height() > most) {
            most = common.width() * common.height();
            keyboard = i;
        }
        const std::optional<OverlaySurfaces::Canvas> canvas = surfaces_->canvas(i);
        if (!canvas) continue;
        QImage picture(canvas->pixels, canvas->width, canvas->height, canvas->stride,
                       QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        const qreal scale = outputs[i].scale;
        painter_.paint(painter, QTransform::fromScale(scale, scale)
                                    .translate(device.x() - frame.x(), device.y() - frame.y()));
    }
    surfaces_->show(keyboard);
    surfacesShown_ = true;
}

float QtOverlayDisplay::backingScaleFactor(const Rect& frame) {
    // The surfaces' pictures are drawn at each output's scale from the window list's
    // logical pixels: a point of the panel is one of those.
    if (surfaces_) return 1.0f;
    const QScreen* screen = screenShowing(deviceRect(frame));
    return screen ? static_cast<float>(screen->devicePixelRatio()) : 1.0f;
}

QRectF QtOverlayDisplay::deviceRect(const Rect& f) {
    // Kivrel's frames grow upward from the main screen's bottom; X11's grow downward.
    const float top = screens_.mainScreenHeight() - f.y - f.height;
    return {std::round(f.x), std::round(top), std::max(1.0f, std::round(f.width)),
            std::max(1.0f, std::round(f.height))};
}

void QtOverlayDisplay::releaseMemory() {
    // Between selections the agent only listens: give back the window's pixels (its
    // backing store goes with the native window, made again at the next show) and the
    // heap the selection's images and texts used.
    if (QWindow* native = widget_->windowHandle()) native->destroy();
    QTimer::singleShot(0, [] { ::malloc_trim(0); });
}

}  // namespace kivrel
