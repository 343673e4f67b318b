#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/ObserverList.h"
#include "base/Value.h"

namespace kivrel {

/// A notification: a name and its user information.
struct Notification {
    std::string name;
    Value::Dictionary userInfo;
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
        observers_.notify({name, std::move(userInfo)});
    }

private:
    ObserverList<Notification> observers_;
};

}  // namespace kivrel
