/*
 * Changes the login item list in memory, counting each request before its outcome is known and
 * tracing the changes that succeed.
 */
#include "sim/SimLoginItems.h"

#include <algorithm>

#include "base/PathNames.h"

namespace kivrel {

bool SimLoginItems::insertLast(const std::string& path) {
    ++writes_;
    if (!available_) return false;
    // Adding a known path again moves it to the end instead of listing it twice.
    std::erase_if(items_, [&](const LoginItem& i) { return i.path == path; });
    items_.push_back({PathNames::lastComponent(path), path});
    if (trace_) trace_->add("login item added " + path);
    return true;
}

bool SimLoginItems::remove(const LoginItem& item) {
    ++writes_;
    auto it = std::find_if(items_.begin(), items_.end(), [&](const LoginItem& i) {
        return i.displayName == item.displayName && i.path == item.path;
    });
    if (it == items_.end()) return false;
    items_.erase(it);
    if (trace_) trace_->add("login item removed " + item.displayName);
    return true;
}

}  // namespace kivrel
