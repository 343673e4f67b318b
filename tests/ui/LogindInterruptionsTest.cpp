// The session locking and the machine going to sleep, as a login manager tells them on a
// private bus that stands in for the system bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <cstdlib>

#include "qt/LogindInterruptions.h"

namespace kivrel {
namespace {

using Kind = SessionInterruptions::Kind;

constexpr char kSession[] = "/org/freedesktop/login1/session/c1";

QDBusConnection connection(const char* name) {
    return QDBusConnection::connectToBus(QString::fromUtf8(std::getenv("DBUS_SESSION_BUS_ADDRESS")),
                                         QString::fromUtf8(name));
}

/// Waits until the bus has handled everything this connection sent before.
void roundTrip(QDBusConnection& bus) {
    bus.interface()->serviceOwner("org.freedesktop.DBus");
}

void send(QDBusConnection& bus, const char* path, const char* interface, const char* name,
          QVariantList arguments = {}) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromUtf8(path), QString::fromUtf8(interface), QString::fromUtf8(name));
    signal.setArguments(arguments);
    ASSERT_TRUE(bus.send(signal));
    roundTrip(bus);
}

/// Lets signals that have arrived reach their receivers: the connection that watches
/// asks the bus once, so all that was routed to it before has come.
void settle(QDBusConnection& watching) {
    roundTrip(watching);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST(LogindInterruptions, OnlyTheLoginManagersLockAndSleepAreHeardAndOnlyWhileWatched) {
    QDBusConnection logind = connection("logind");
    ASSERT_TRUE(logind.registerService(LogindInterruptions::kService));
    QDBusConnection impostor = connection("impostor");
    QDBusConnection agentBus = connection("agent");
    LogindInterruptions watcher(agentBus, "c1");
    ASSERT_EQ(watcher.session(), kSession);

    std::vector<Kind> heard;
    watcher.watch([&](Kind kind) { heard.push_back(kind); });
    // Another program's signals on the same paths count not; nor waking up.
    send(impostor, kSession, "org.freedesktop.login1.Session", "Lock");
    send(impostor, LogindInterruptions::kManagerPath, "org.freedesktop.login1.Manager",
         "PrepareForSleep", {true});
    send(logind, LogindInterruptions::kManagerPath, "org.freedesktop.login1.Manager",
         "PrepareForSleep", {false});
    send(logind, LogindInterruptions::kManagerPath, "org.freedesktop.login1.Manager",
         "PrepareForSleep", {true});
    send(logind, kSession, "org.freedesktop.login1.Session", "Lock");
    // Another session's lock is not this one's.
    send(logind, "/org/freedesktop/login1/session/c2", "org.freedesktop.login1.Session", "Lock");
    QElapsedTimer timer;
    timer.start();
    while (heard.size() < 2 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settle(agentBus);
    EXPECT_EQ(heard, (std::vector<Kind>{Kind::kSleeping, Kind::kLocked}));

    watcher.stopWatching();
    send(logind, kSession, "org.freedesktop.login1.Session", "Lock");
    settle(agentBus);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(LogindInterruptions, SessionPathsEscapeAllButLettersAndDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"c1", "/org/freedesktop/login1/session/c1"},
        {"3", "/org/freedesktop/login1/session/_33"},
        {"a-b.c", "/org/freedesktop/login1/session/a_2db_2ec"},
    };
    for (const auto& [id, path] : cases)
        EXPECT_EQ(LogindInterruptions::sessionPath(id).toStdString(), path) << id;
}

}  // namespace
}  // namespace kivrel
