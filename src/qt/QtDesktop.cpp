/*
 * Carries out desktop requests through Qt: opening files and addresses, starting programs, asking
 * the session bus who is running, and reading the user's colour and mouse settings. The methods
 * share no state, but the palette and style hints need the application object to exist.
 */
#include "qt/QtDesktop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QPalette>
#include <QProcess>
#include <QStyleHints>
#include <QUrl>

#include "base/PathNames.h"
#include "linux/HostProgram.h"

namespace kivrel {

bool QtDesktop::openFile(const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (file.endsWith(QStringLiteral(".prefPane"))) {
        // The host forwards the pane to the one already running, if any.
        return QProcess::startDetached(QString::fromStdString(HostProgram::locate(path)), {file});
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

std::optional<std::int32_t> QtDesktop::launchApplication(const std::string& bundlePath) {
    // The program is expected to bear the bundle's name: "/opt/Foo.app" starts
    // "/opt/Foo.app/Contents/MacOS/Foo". It runs detached, so it outlives this process.
    const std::string name = PathNames::removeExtension(PathNames::lastComponent(bundlePath));
    const QString program = QString::fromStdString(bundlePath + "/Contents/MacOS/" + name);
    qint64 pid = 0;
    if (!QProcess::startDetached(program, {}, QString(), &pid) || pid <= 0) return std::nullopt;
    return static_cast<std::int32_t>(pid);
}

bool QtDesktop::openURL(const std::string& url) {
    QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    // Only web addresses and help pages: nothing that could run a program is opened
    // from a setting or a link.
    if (!address.isValid()) return false;
    const bool web = address.scheme() == "http" || address.scheme() == "https";
    const bool page = address.isLocalFile() && address.path().endsWith(".html");
    if (!web && !page) return false;
    return QDesktopServices::openUrl(address);
}

bool QtDesktop::isApplicationRunning(const std::string& bundleIdentifier) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // An application counts as running when its identifier is owned as a name on the session bus.
    // The connection is tested first because interface() is null without one.
    return bus.isConnected() &&
           bus.interface()->isServiceRegistered(QString::fromStdString(bundleIdentifier));
}

Color QtDesktop::selectedTextBackgroundColor() {
    // The active group gives the colour of a focused window, whether or not one has the focus now.
    QColor c = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    return {static_cast<float>(c.redF()), static_cast<float>(c.greenF()),
            static_cast<float>(c.blueF()), static_cast<float>(c.alphaF())};
}

double QtDesktop::doubleClickInterval() {
    const int ms = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Milliseconds to seconds: 500 gives 0.5. Zero or less falls back to 0.4.
    return ms > 0 ? ms / 1000.0 : 0.4;
}

}  // namespace kivrel
