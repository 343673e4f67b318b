/*
 * Delivers notifications by name, calling matching observers in the order they were added.
 * Observers are known by token, not position, because positions shift when entries are removed.
 */
#include "core/NotificationCenter.h"

#include <algorithm>

namespace kivrel {

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name,
                                                          Observer observer) {
    observers_.push_back({next_, name, std::move(observer)});
    return next_++;
}

void NotificationCenter::removeObserver(Token token) {
    std::erase_if(observers_, [&](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const std::string& name, Value::Dictionary userInfo) {
    Notification note{name, std::move(userInfo)};
    // Observers may add or remove observers while they run: deliver to those present now.
    std::vector<Token> tokens;
    for (const Entry& e : observers_)
        if (e.name == name) tokens.push_back(e.token);
    for (Token t : tokens) {
        auto it = std::find_if(observers_.begin(), observers_.end(),
                               [&](const Entry& e) { return e.token == t; });
        // Removed by an observer that ran earlier in this same post.
        if (it == observers_.end()) continue;
        // Runs a copy: the call may change the list and so move or destroy the stored function.
        Observer observer = it->observer;
        observer(note);
    }
}

}  // namespace kivrel
