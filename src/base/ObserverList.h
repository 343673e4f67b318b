#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace kivrel {

/// Observers of notices of one kind, each with the test of which notices it wants.
/// A notice goes to the observers present when it is posted; observers may add or
/// remove observers while they run.
template <typename Notice>
class ObserverList {
public:
    using Observer = std::function<void(const Notice&)>;
    using Wants = std::function<bool(const Notice&)>;
    using Token = std::uint64_t;

    Token add(Wants wants, Observer observer) {
        entries_.push_back({next_, std::move(wants), std::move(observer)});
        return next_++;
    }

    void remove(Token token) {
        std::erase_if(entries_, [&](const Entry& e) { return e.token == token; });
    }

    void notify(const Notice& notice) {
        std::vector<Token> tokens;
        for (const Entry& e : entries_)
            if (e.wants(notice)) tokens.push_back(e.token);
        for (Token t : tokens) {
            auto it = std::find_if(entries_.begin(), entries_.end(),
                                   [&](const Entry& e) { return e.token == t; });
            if (it == entries_.end()) continue;  // removed by an earlier observer
            Observer observer = it->observer;
            observer(notice);
        }
    }

private:
    struct Entry {
        Token token;
        Wants wants;
        Observer observer;
    };
    std::vector<Entry> entries_;
    Token next_ = 1;
};

}  // namespace kivrel
