#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/Value.h"

namespace kivrel {

/// A notice between processes: a name, the poster's object (an identifier string or
/// nothing) and user information.
struct DistributedNotification {
    std::string name;
    std::optional<std::string> object;
    Value::Dictionary userInfo;
};

/// The session's notices between processes.
class DistributedNotifications {
public:
    using Observer = std::function<void(const DistributedNotification&)>;
    using Token = std::uint64_t;

    virtual ~DistributedNotifications() = default;

    virtual void post(const DistributedNotification& notification) = 0;

    /// Observes notices of that name; with an object, only those posted with that object.
    virtual Token addObserver(const std::string& name, const std::optional<std::string>& object,
                              Observer observer) = 0;
    virtual void removeObserver(Token token) = 0;
};

}  // namespace kivrel
