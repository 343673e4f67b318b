#include "qt/QtScreenCapture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace kivrel {

namespace {

/// A screen as the X server has it, in device pixels: Qt keeps its top-left corner and
/// divides its size by its scale.
QRect nativeGeometry(const QScreen* screen) {
    const QRect g = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return {g.topLeft(), QSize(qRound(g.width() * ratio), qRound(g.height() * ratio))};
}

}  // namespace

std::optional<std::vector<std::uint8_t>> QtScreenCapture::capturePNG() {
    // Every monitor, each where it lies on the desktop, in device pixels: a grab of the
    // whole screen (window 0) takes one monitor only.
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return std::nullopt;
    QRect desktop;
    for (const QScreen* screen : screens) desktop |= nativeGeometry(screen);
    QImage picture(desktop.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    bool grabbed = false;
    for (QScreen* screen : screens) {
        QPixmap part = screen->grabWindow(0);
        if (part.isNull()) continue;
        part.setDevicePixelRatio(1);  // drawn pixel for pixel
        painter.drawPixmap(nativeGeometry(screen).topLeft() - desktop.topLeft(), part);
        grabbed = true;
    }
    painter.end();
    if (!grabbed) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless: no quality to trade. Qt reads a "quality" as how little to
    // compress (90 stores the pixels almost as they are, 4 MB for a small screen), so
    // the encoder's default compression is kept.
    if (!picture.save(&buffer, "PNG")) return std::nullopt;
    return std::vector<std::uint8_t>(png.begin(), png.end());
}

}  // namespace kivrel
