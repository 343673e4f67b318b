/*
 * Sends notifications to other processes as one D-Bus signal and hands the signals that arrive to
 * the local observers. While the bus is there, post does not call observers itself: the
 * subscription accepts any sender, so the process's own signals come back through received like
 * everyone else's. Without a bus, a zero-delay timer tells the observers instead. User information
 * becomes a variant map on the way out and is turned back into values on the way in.
 */
#include "qt/DBusNotifications.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>

namespace kivrel {

namespace {

QVariant toVariant(const Value& v) {
    switch (v.type()) {
        case Value::Type::Boolean:
            return QVariant(*v.asBoolean());
        case Value::Type::Integer:
            return QVariant(static_cast<qlonglong>(*v.asInteger()));
        case Value::Type::Real:
            return QVariant(*v.asNumber());
        case Value::Type::String:
            return QVariant(QString::fromStdString(*v.asString()));
        case Value::Type::Data: {
            const auto& d = *v.asData();
            return QVariant(QByteArray(reinterpret_cast<const char*>(d.data()),
                                       static_cast<qsizetype>(d.size())));
        }
        // A date travels as its bare number of seconds and nothing marks it as a date, so the
        // receiver gets a number.
        case Value::Type::Date:
            return QVariant(v.asDate()->secondsSince2001);
        case Value::Type::Dictionary:
            return QVariant(DBusNotifications::toVariantMap(*v.asDictionary()));
        case Value::Type::Array: {
            QVariantList list;
            for (const Value& item : *v.asArray()) list.append(toVariant(item));
            return QVariant(list);
        }
    }
    return {};
}

std::optional<Value> fromVariant(const QVariant& q) {
    // Qt leaves a nested dictionary from the bus in its undecoded form, a QDBusArgument, which has
    // to be streamed into a map before its entries can be converted.
    if (q.canConvert<QDBusArgument>()) {
        QVariantMap map;
        q.value<QDBusArgument>() >> map;
        return Value::dictionary(DBusNotifications::fromVariantMap(map));
    }
    switch (q.typeId()) {
        case QMetaType::Bool:
            return Value::boolean(q.toBool());
        // Integers of other widths and signs, which another sender may use, all become the one
        // 64-bit kind.
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return Value::integer(q.toLongLong());
        case QMetaType::Double:
            return Value::real(q.toDouble());
        case QMetaType::QString:
            return Value::string(q.toString().toStdString());
        case QMetaType::QByteArray: {
            QByteArray b = q.toByteArray();
            return Value::data(Value::Data(b.begin(), b.end()));
        }
        case QMetaType::QVariantMap:
            return Value::dictionary(DBusNotifications::fromVariantMap(q.toMap()));
        default:
            // A type with no counterpart gives nothing, and fromVariantMap then leaves out that
            // key and keeps the rest.
            return std::nullopt;
    }
}

}  // namespace

QVariantMap DBusNotifications::toVariantMap(const Value::Dictionary& values) {
    QVariantMap map;
    for (const auto& [key, value] : values)
        map.insert(QString::fromStdString(key), toVariant(value));
    return map;
}

Value::Dictionary DBusNotifications::fromVariantMap(const QVariantMap& map) {
    Value::Dictionary values;
    for (auto it = map.begin(); it != map.end(); ++it) {
        QVariant v = it.value();
        // A value may arrive inside a D-Bus variant wrapper, which fromVariant has no case for, so
        // it is unwrapped first.
        if (v.canConvert<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
        if (auto converted = fromVariant(v))
            values.insert_or_assign(it.key().toStdString(), *converted);
    }
    return values;
}

DBusNotifications::DBusNotifications() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The empty service name accepts the signal from any sender. Qt matches the slot's parameter
    // types against the signal's, so they must stay in step with the arguments that post streams:
    // two strings, a bool and a map.
    connected_ =
        bus.isConnected() && bus.connect(QString(), kPath, kInterface, kSignal, this,
                                         SLOT(received(QString, QString, bool, QVariantMap)));
}

void DBusNotifications::post(const DistributedNotification& n) {
    // The timer's callback holds a copy of the notification, as the caller's may be gone by then,
    // and naming this object as context drops the call if it is destroyed first.
    if (!QDBusConnection::sessionBus().isConnected()) {
        // No bus: the process's own observers still hear it, on the next turn of the
        // event loop, as they would from the bus (the first-start tutorial, the settings
        // a kivrel: address changed).
        QTimer::singleShot(0, this, [this, n] { observers_.notify(n); });
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, kSignal);
    // D-Bus strings cannot be null, so an absent object is sent as an empty string with false
    // after it; an object that really is empty is sent with true, and received can tell the two
    // apart.
    signal << QString::fromStdString(n.name) << QString::fromStdString(n.object.value_or(""))
           << n.object.has_value() << toVariantMap(n.userInfo);
    QDBusConnection::sessionBus().send(signal);
}

void DBusNotifications::flush() {
    // Messages leave in order: once the bus has answered this call, the signals posted
    // before it have been sent.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // The bus daemon answers GetId itself, so no other program has to be running. The answer is
    // not used, and the wait ends after two seconds at the latest.
    bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "GetId"),
             QDBus::Block, 2000);
}

DistributedNotifications::Token DBusNotifications::addObserver(
    const std::string& name, const std::optional<std::string>& object, Observer observer) {
    // Name and object are copied into the filter, which outlives this call. An observer without an
    // object hears the name from any poster; one with an object does not hear notifications that
    // carry none.
    return observers_.add(
        [name, object](const DistributedNotification& n) {
            return n.name == name && (!object || object == n.object);
        },
        std::move(observer));
}

void DBusNotifications::removeObserver(Token token) {
    observers_.remove(token);
}

void DBusNotifications::received(const QString& name, const QString& object, bool hasObject,
                                 const QVariantMap& userInfo) {
    DistributedNotification n{
        name.toStdString(),
        hasObject ? std::optional<std::string>(object.toStdString()) : std::nullopt,
        fromVariantMap(userInfo)};
    observers_.notify(n);
}

}  // namespace kivrel
