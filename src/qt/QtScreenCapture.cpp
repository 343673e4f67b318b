#include "qt/QtScreenCapture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace kivrel {

std::optional<std::vector<std::uint8_t>> QtScreenCapture::capturePNG() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    // Window 0 is the root: every screen of the virtual desktop.
    const QPixmap picture = screen->grabWindow(0);
    if (picture.isNull()) return std::nullopt;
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
