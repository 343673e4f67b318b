#include "agent/HeldNotifications.h"

#include <memory>

namespace kivrel {

namespace {

/// The name a held notice of one observer waits under, so that removing the observer
/// cancels what it has not heard yet.
std::string heldUnder(DistributedNotifications::Token token) {
    return "heldNotice" + std::to_string(token);
}

}  // namespace

DistributedNotifications::Token HeldNotifications::addObserver(
    const std::string& name, const std::optional<std::string>& object, Observer observer) {
    auto token = std::make_shared<Token>(0);
    *token = inner_.addObserver(
        name, object,
        [this, token, observer = std::move(observer)](const DistributedNotification& n) {
            if (!runLoop_.inModalMode()) {
                observer(n);
                return;
            }
            runLoop_.performAfterDelay(this, heldUnder(*token), 0, [observer, n] { observer(n); });
        });
    return *token;
}

void HeldNotifications::removeObserver(Token token) {
    runLoop_.cancelPreviousPerformRequests(this, heldUnder(token));
    inner_.removeObserver(token);
}

}  // namespace kivrel
