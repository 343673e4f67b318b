// kivrel-preferences: the settings host. Shows a preference pane (by default Kivrel's
// installed pane) in its window; one host per session: a second start hands its pane
// to the first over D-Bus and ends.
//
//   kivrel-preferences [PANE_BUNDLE]
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include "HostWindow.h"
#include "base/Constants.h"

namespace {

// main sends its call with these names and HostService answers to them, so both ends change
// together.
constexpr char kPath[] = "/org/kivrel/SettingsHost";
constexpr char kInterface[] = "org.kivrel.SettingsHost";
constexpr char kOpenPane[] = "OpenPane";

/// Answers OpenPane(path) from later starts of the host.
class HostService : public QDBusVirtualObject {
public:
    explicit HostService(kivrel::HostWindow& window) : window_(window) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
                   "<interface name=\"%1\"><method name=\"%2\">"
                   "<arg name=\"bundle\" type=\"s\" direction=\"in\"/>"
                   "</method></interface>")
            .arg(kInterface, kOpenPane);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // The interface must be given and match exactly; a call that leaves it out is refused too.
        // Returning false makes Qt send the error reply.
        if (message.interface() != kInterface || message.member() != kOpenPane ||
            message.arguments().size() != 1 || !message.arguments()[0].canConvert<QString>())
            return false;
        QString error;
        const bool opened = window_.openPane(message.arguments()[0].toString(), &error);
        // For a message reported as handled Qt sends no reply of its own, so one is sent here. The
        // reason for a failure travels in it to the later start, which prints it.
        connection.send(opened ? message.createReply()
                               : message.createErrorReply(QDBusError::Failed, error));
        return true;
    }

private:
    // Not owned: the window has to outlive the service, which main ensures by declaring it first.
    kivrel::HostWindow& window_;
};

/// The pane installed beside this program: PREFIX/bin/../KIVREL_PANE_DIR.
QString installedPane() {
    // applicationDirPath needs the application object, so main calls this after creating it.
    // cleanPath folds the ".." as text: /usr/bin/../x becomes /usr/x.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../" KIVREL_PANE_DIR
                                                                    "/Kivrel.prefPane");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {  // also without a display
        std::fputs("kivrel-preferences " KIVREL_VERSION "\n", stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("System Preferences"));
    QApplication::setDesktopFileName(QStringLiteral("kivrel-preferences"));
    QApplication::setQuitOnLastWindowClosed(true);
    // Read after QApplication has taken out the Qt options it knows, so those do not count as a
    // pane.
    const QStringList args = QApplication::arguments();
    if (args.size() > 2 || (args.size() == 2 && args[1].startsWith('-'))) {
        std::fputs("usage: kivrel-preferences [--version] [PANE_BUNDLE]\n", stderr);
        return 2;
    }
    // Made absolute because the host that receives it may run in another working directory, and
    // because openPane compares paths as text.
    const QString pane = QFileInfo(args.size() == 2 ? args[1] : installedPane()).absoluteFilePath();

    QDBusConnection bus = QDBusConnection::sessionBus();
    // Claiming the name is also the test for a running host, so two starts at once cannot both get
    // it. Without a session bus the program goes on as a host of its own.
    if (bus.isConnected() && !bus.registerService(QString::fromLatin1(kivrel::TBXSystemPrefID))) {
        // A host runs already: it shows the pane.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kivrel::TBXSystemPrefID), kPath, kInterface, kOpenPane);
        call << pane;
        // Waits for the reply; a timeout also arrives as an error message and ends in status 1.
        const QDBusMessage reply = bus.call(call);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            std::fprintf(stderr, "kivrel-preferences: %s\n", qPrintable(reply.errorMessage()));
            return 1;
        }
        return 0;
    }

    kivrel::HostWindow window;
    QString error;
    if (!window.openPane(pane, &error)) {
        std::fprintf(stderr, "kivrel-preferences: cannot open %s: %s\n", qPrintable(pane),
                     qPrintable(error));
        return 1;
    }
    HostService service(window);
    if (bus.isConnected()) bus.registerVirtualObject(kPath, &service);
    return app.exec();
}
