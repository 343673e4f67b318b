#pragma once

#include <QObject>
#include <QVariantMap>

#include "base/ObserverList.h"
#include "platform/DistributedNotifications.h"

namespace kivrel {

/// Notices between the agent and the pane on the D-Bus session bus: one broadcast
/// signal carrying the name, the poster's object and the user information.
class DBusNotifications : public QObject, public DistributedNotifications {
    Q_OBJECT
public:
    static constexpr char kPath[] = "/org/kivrel/Notifications";
    static constexpr char kInterface[] = "org.kivrel.Notifications";
    static constexpr char kSignal[] = "Notification";

    DBusNotifications();
    /// Whether the session bus could be reached.
    bool connected() const { return connected_; }

    void post(const DistributedNotification& notification) override;
    Token addObserver(const std::string& name, const std::optional<std::string>& object,
                      Observer observer) override;
    void removeObserver(Token token) override;
    /// Waits until what was posted has left for the bus (before the process ends).
    void flush();

    static QVariantMap toVariantMap(const Value::Dictionary& values);
    static Value::Dictionary fromVariantMap(const QVariantMap& map);

private slots:
    void received(const QString& name, const QString& object, bool hasObject,
                  const QVariantMap& userInfo);

private:
    ObserverList<DistributedNotification> observers_;
    bool connected_ = false;
};

}  // namespace kivrel
