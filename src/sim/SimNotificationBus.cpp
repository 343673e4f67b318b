/*
 * Logs posted notices and hands each to an observer list, with a filter per observer that compares
 * the name and, where one was given, the object.
 */
#include "sim/SimNotificationBus.h"

#include <algorithm>

namespace kivrel {

DistributedNotifications::Token SimNotificationBus::addObserver(
    const std::string&, const std::string& name, const std::optional<std::string>& object,
    DistributedNotifications::Observer observer) {
    // Without an object the observer wants the name from any poster.
    return observers_.add(
        [name, object](const DistributedNotification& n) {
            // An observer wanting object "a" does not match a notice without an object, since an
            // empty optional differs from a set one.
            return n.name == name && (!object || object == n.object);
        },
        std::move(observer));
}

void SimNotificationBus::removeObserver(DistributedNotifications::Token token) {
    observers_.remove(token);
}

std::size_t SimNotificationBus::count(const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(
        posted_.begin(), posted_.end(), [&](const auto& p) { return p.second.name == name; }));
}

void SimNotificationBus::post(const std::string& process, const DistributedNotification& note) {
    // Logged before delivery, so an observer that calls count during the notice finds it already
    // included.
    posted_.emplace_back(process, note);
    if (trace_)
        trace_->add("notification \"" + note.name + "\" from " + process +
                    (note.object ? " (" + *note.object + ")" : std::string()));
    observers_.notify(note);
}

}  // namespace kivrel
