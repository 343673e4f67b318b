#pragma once

#include "platform/DistributedNotifications.h"
#include "platform/RunLoop.h"

namespace kivrel {

/// The agent's notices as its logic hears them: a notice that comes while an alert or a
/// save panel runs (the run loop's modal mode) waits, as keys and timed calls do, and is
/// heard once the mode ends, in the order notices came. Otherwise the answer to an alert
/// would find its state changed under it (a tutorial request during the capture's save
/// panels would end the tutorial at once).
class HeldNotifications : public DistributedNotifications {
public:
    HeldNotifications(DistributedNotifications& inner, RunLoop& runLoop)
        : inner_(inner), runLoop_(runLoop) {}

    void post(const DistributedNotification& notification) override { inner_.post(notification); }
    Token addObserver(const std::string& name, const std::optional<std::string>& object,
                      Observer observer) override;
    void removeObserver(Token token) override;

private:
    DistributedNotifications& inner_;
    RunLoop& runLoop_;
};

}  // namespace kivrel
