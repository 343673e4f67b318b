#include "ui/QtOverlayDisplay.h"

#include <malloc.h>

#include <QGuiApplication>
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

float QtOverlayDisplay::backingScaleFactor(const Rect& frame) {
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
