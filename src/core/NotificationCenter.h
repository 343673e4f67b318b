#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Value.h"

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
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    Token addObserver(const std::string& name, Observer observer);
    void removeObserver(Token token);
    void post(const std::string& name, Value::Dictionary userInfo = {});

private:
    struct Entry {
        Token token;
        std::string name;
        Observer observer;
    };
    std::vector<Entry> observers_;
    Token next_ = 1;
};

}  // namespace kivrel
