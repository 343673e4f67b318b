/*
 * Forwards each call to a bus that several connections can share, adding this connection's process
 * name to posts and registrations. Nothing is kept here but that name and the reference.
 */
#pragma once

#include <string>

#include "platform/DistributedNotifications.h"
#include "sim/SimNotificationBus.h"

namespace kivrel {

/// One simulated process's connection to the shared bus.
class SimDistributedNotifications : public DistributedNotifications {
public:
    SimDistributedNotifications(SimNotificationBus& bus, std::string process)
        : bus_(bus), process_(std::move(process)) {}

    void post(const DistributedNotification& notification) override {
        bus_.post(process_, notification);
    }
    Token addObserver(const std::string& name, const std::optional<std::string>& object,
                      Observer observer) override {
        return bus_.addObserver(process_, name, object, std::move(observer));
    }
    void removeObserver(Token token) override { bus_.removeObserver(token); }

private:
    // The bus is not owned and has to outlive this object.
    SimNotificationBus& bus_;
    std::string process_;
};

}  // namespace kivrel
