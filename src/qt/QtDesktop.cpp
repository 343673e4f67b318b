#include "qt/QtDesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPalette>
#include <QUrl>

namespace kivrel {

bool QtDesktop::openFile(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool QtDesktop::openURL(const std::string& url) {
    QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    // Only web addresses: nothing else is opened from a setting or a link.
    if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https"))
        return false;
    return QDesktopServices::openUrl(address);
}

Color QtDesktop::selectedTextBackgroundColor() {
    QColor c = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    return {static_cast<float>(c.redF()), static_cast<float>(c.greenF()),
            static_cast<float>(c.blueF()), static_cast<float>(c.alphaF())};
}

}  // namespace kivrel
