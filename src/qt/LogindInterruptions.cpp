/*
 * Turns two D-Bus signals of the login manager into calls of one handler. The constructor settles
 * the session's path once; watch() stores the handler and subscribes, the slots pass signals on,
 * and stopWatching() undoes both. Because session_ stays the same after construction,
 * disconnecting names the same path as connecting did. Without a session path only sleep is
 * watched.
 */
#include "qt/LogindInterruptions.h"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

namespace kivrel {

namespace {

constexpr char kManagerInterface[] = "org.freedesktop.login1.Manager";
constexpr char kSessionInterface[] = "org.freedesktop.login1.Session";

}  // namespace

LogindInterruptions::LogindInterruptions(QDBusConnection bus, const QString& sessionId)
    : bus_(std::move(bus)) {
    findSession(sessionId);
}

QString LogindInterruptions::sessionPath(const QString& sessionId) {
    QString path = QStringLiteral("/org/freedesktop/login1/session/");
    const QByteArray id = sessionId.toUtf8();
    for (qsizetype i = 0; i < id.size(); ++i) {
        // Works on UTF-8 bytes, unsigned so that those above 127 give two digits. "2" becomes
        // "_32", "c2" stays, "c-1" becomes "c_2d1"; "_" itself is written "_5f", so different
        // names cannot share a path.
        const auto u = static_cast<unsigned char>(id[i]);
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        const bool digit = u >= '0' && u <= '9';
        if (letter || (digit && i > 0))  // an element may not begin with a digit
            path += QChar(u);
        else
            path += QStringLiteral("_%1").arg(u, 2, 16, QChar('0'));
    }
    return path;
}

void LogindInterruptions::findSession(const QString& sessionId) {
    if (!bus_.isConnected()) return;
    if (!sessionId.isEmpty()) {
        session_ = sessionPath(sessionId);
        return;
    }
    // Not started from a login session's environment: the login manager knows the
    // session of a process of it.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
                                                       QStringLiteral("GetSessionByPID"));
    call << static_cast<quint32>(::getpid());
    // Holds up the constructor for at most two seconds; on an error or timeout session_ stays
    // empty.
    const QDBusReply<QDBusObjectPath> reply = bus_.call(call, QDBus::Block, 2000);
    if (reply.isValid()) session_ = reply.value().path();
}

void LogindInterruptions::watch(Handler handler) {
    handler_ = std::move(handler);
    // A second call only replaces the handler; subscribing again could deliver a signal twice.
    // Without a bus connected_ stays false.
    if (connected_ || !bus_.isConnected()) return;
    connected_ = true;
    // Named by the service: the bus delivers only what its owner sends.
    bus_.connect(kService, kManagerPath, kManagerInterface, QStringLiteral("PrepareForSleep"), this,
                 SLOT(preparingForSleep(bool)));
    if (!session_.isEmpty())
        bus_.connect(kService, session_, kSessionInterface, QStringLiteral("Lock"), this,
                     SLOT(locked()));
}

void LogindInterruptions::stopWatching() {
    handler_ = nullptr;
    if (!connected_) return;
    connected_ = false;
    bus_.disconnect(kService, kManagerPath, kManagerInterface, QStringLiteral("PrepareForSleep"),
                    this, SLOT(preparingForSleep(bool)));
    if (!session_.isEmpty())
        bus_.disconnect(kService, session_, kSessionInterface, QStringLiteral("Lock"), this,
                        SLOT(locked()));
}

void LogindInterruptions::locked() {
    // Calls a copy, since the handler may call stopWatching() or watch(), which would otherwise
    // destroy the function while it runs.
    if (Handler handler = handler_) handler(Kind::kLocked);
}

void LogindInterruptions::preparingForSleep(bool sleeping) {
    if (!sleeping) return;  // waking up again
    if (Handler handler = handler_) handler(Kind::kSleeping);
}

}  // namespace kivrel
