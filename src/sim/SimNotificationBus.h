#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ObserverList.h"
#include "platform/DistributedNotifications.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// The session bus of the simulated desktop, shared by every simulated process: a
/// notice posted by one process reaches the observers of all, at once.
class SimNotificationBus {
public:
    void setTrace(SimTrace* trace) { trace_ = trace; }

    DistributedNotifications::Token addObserver(const std::string& process, const std::string& name,
                                                const std::optional<std::string>& object,
                                                DistributedNotifications::Observer observer);
    void removeObserver(DistributedNotifications::Token token);
    void post(const std::string& process, const DistributedNotification& notification);

    /// Every notice posted, in order, with the poster's process name.
    const std::vector<std::pair<std::string, DistributedNotification>>& posted() const {
        return posted_;
    }
    /// How many notices of that name were posted.
    std::size_t count(const std::string& name) const;

private:
    ObserverList<DistributedNotification> observers_;
    std::vector<std::pair<std::string, DistributedNotification>> posted_;
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
