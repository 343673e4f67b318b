#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "platform/SessionInterruptions.h"

namespace kivrel {

/// The session locking and the machine going to sleep, as the login manager (logind)
/// tells on the system bus: its session's `Lock` signal and the manager's
/// `PrepareForSleep(true)`. Only signals that the login manager's own bus name sends
/// count. Without a system bus or a session of the login manager's, nothing comes.
class LogindInterruptions : public QObject, public SessionInterruptions {
    Q_OBJECT
public:
    static constexpr char kService[] = "org.freedesktop.login1";
    static constexpr char kManagerPath[] = "/org/freedesktop/login1";

    /// `bus` is the system bus (a private one in tests); `sessionId` the login manager's
    /// name of this session ($XDG_SESSION_ID), or empty to ask it for the session of this
    /// process.
    LogindInterruptions(QDBusConnection bus, const QString& sessionId);

    void watch(Handler handler) override;
    void stopWatching() override;

    /// The object path of a session: its name with every character but letters and
    /// digits (and a digit at its start) written as "_" and two hexadecimal digits, as
    /// the login manager does.
    static QString sessionPath(const QString& sessionId);
    /// The session's path, empty when not known (reported through `log`).
    const QString& session() const { return session_; }

private slots:
    void locked();
    void preparingForSleep(bool sleeping);

private:
    void findSession(const QString& sessionId);

    QDBusConnection bus_;
    QString session_;
    Handler handler_;
    bool connected_ = false;
};

}  // namespace kivrel
