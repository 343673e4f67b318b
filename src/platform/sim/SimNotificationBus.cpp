/*
 * Passes notifications to observers in memory and within the call: post records the note with its
 * sender, then runs the observers whose name and object match, whichever process posted.
 */
#include "platform/sim/SimNotificationBus.h"

#include <algorithm>

namespace kivrel {

DistributedNotifications::Token SimNotificationBus::addObserver(
    const std::string&, const std::string& name, const std::optional<std::string>& object,
    DistributedNotifications::Observer observer) {
    observers_.push_back({next_, name, object, std::move(observer)});
    return next_++;
}

void SimNotificationBus::removeObserver(DistributedNotifications::Token token) {
    std::erase_if(observers_, [&](const Entry& e) { return e.token == token; });
}

std::size_t SimNotificationBus::count(const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(posted_.begin(), posted_.end(),
                                                  [&](const auto& p) { return p.second.name == name; }));
}

void SimNotificationBus::post(const std::string& process, const DistributedNotification& note) {
    posted_.emplace_back(process, note);
    if (trace_)
        trace_->add("notification \"" + note.name + "\" from " + process +
                    (note.object ? " (" + *note.object + ")" : std::string()));
    // An observer may add or remove observers while it runs, so the tokens are gathered first and
    // looked up again one by one: one removed meanwhile is skipped, one added meanwhile waits for
    // the next post.
    std::vector<DistributedNotifications::Token> tokens;
    for (const Entry& e : observers_)
        if (e.name == note.name && (!e.object || e.object == note.object)) tokens.push_back(e.token);
    for (auto token : tokens) {
        auto it = std::find_if(observers_.begin(), observers_.end(),
                               [&](const Entry& e) { return e.token == token; });
        if (it == observers_.end()) continue;
        // The copy keeps the callable alive if the observer removes its own entry during the call.
        auto observer = it->observer;
        observer(note);
    }
}

}  // namespace kivrel
