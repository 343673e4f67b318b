/*
 * Keeps preference values in memory beside a log of local edits, in which an empty optional
 * records a removal. Edits update both together. Rebasing replays the log over freshly stored
 * values, while a reset drops it.
 */
#include "platform/DomainCache.h"

namespace kivrel {

std::optional<Value> DomainCache::value(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void DomainCache::set(const std::string& key, const std::optional<Value>& value) {
    changes_[key] = value;
    if (value)
        values_.insert_or_assign(key, *value);
    else
        values_.erase(key);
}

void DomainCache::replaceAll(const Value::Dictionary& values) {
    for (const auto& [key, old] : values_)
        if (!values.count(key)) changes_[key] = std::nullopt;
    // Unchanged keys are logged too, so a later rebase lets this dictionary win over whatever is
    // stored by then.
    for (const auto& [key, value] : values) changes_[key] = value;
    values_ = values;
}

Value::Dictionary DomainCache::mergedOver(const Value::Dictionary& stored) const {
    Value::Dictionary merged = stored;
    for (const auto& [key, change] : changes_) {
        if (change)
            merged.insert_or_assign(key, *change);
        else
            merged.erase(key);
    }
    return merged;
}

void DomainCache::reset(Value::Dictionary stored) {
    values_ = std::move(stored);
    changes_.clear();
    loaded_ = true;
}

void DomainCache::rebase(const Value::Dictionary& stored) {
    // The log is kept, so the same edits can be replayed again.
    values_ = mergedOver(stored);
    loaded_ = true;
}

}  // namespace kivrel
