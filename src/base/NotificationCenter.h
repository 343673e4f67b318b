#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "base/ObserverList.h"
#include "base/Value.h"

namespace kivrel {

/// A notification: a name, its user information, and for notices that never leave the
/// process a typed payload in place of the dictionary.
struct Notification {
    std::string name;
    Value::Dictionary userInfo;
    std::any payload;

    /// The payload when it is a T; nothing otherwise.
    template <class T>
    const T* payloadAs() const {
        return std::any_cast<T>(&payload);
    }
};

/// The process's own notification centre: posting delivers the notification to every
/// observer of its name, synchronously, before the poster continues.
class NotificationCenter {
public:
    using Observer = ObserverList<Notification>::Observer;
    using Token = ObserverList<Notification>::Token;

    Token addObserver(const std::string& name, Observer observer) {
        return observers_.add([name](const Notification& n) { return n.name == name; },
                              std::move(observer));
    }
    void removeObserver(Token token) { observers_.remove(token); }
    void post(const std::string& name, Value::Dictionary userInfo = {}) {
        observers_.notify({name, std::move(userInfo), {}});
    }
    void post(Notification notification) { observers_.notify(notification); }

private:
    ObserverList<Notification> observers_;
};

}  // namespace kivrel
