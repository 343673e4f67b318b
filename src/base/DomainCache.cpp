/*
 * Keeps a domain's current values next to the changes still to be written. Edits go into both
 * maps, so reads see them at once. mergedOver lays the changes over a fresh copy of storage;
 * afterwards reset drops them, while rebase keeps them pending.
 */
#include "base/DomainCache.h"

namespace kivrel {

std::optional<Value> DomainCache::value(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void DomainCache::set(const std::string& key, const std::optional<Value>& value) {
    // Recorded even when the value equals the cached one, unlike in replaceAll. A later change of
    // the same key replaces the earlier one.
    changes_[key] = value;
    if (value)
        values_.insert_or_assign(key, *value);
    else
        values_.erase(key);
}

bool DomainCache::replaceAll(const Value::Dictionary& values) {
    // Only keys whose values differ become changes: writing back what was read changes
    // nothing, costs no write and cannot undo another process's write of that key.
    bool changed = false;
    // Both loops compare with the old values, so values_ may be replaced only after them.
    for (const auto& [key, old] : values_) {
        if (!values.count(key)) {
            changes_[key] = std::nullopt;
            changed = true;
        }
    }
    for (const auto& [key, value] : values) {
        auto it = values_.find(key);
        if (it == values_.end() || !(it->second == value)) {
            changes_[key] = value;
            changed = true;
        }
    }
    values_ = values;
    return changed;
}

Value::Dictionary DomainCache::mergedOver(const Value::Dictionary& stored) const {
    Value::Dictionary merged = stored;
    // An entry holding nothing is a removal and must erase the stored key; skipping it would bring
    // the old value back.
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
    // changes_ stays as it is, so hasChanges still answers true and a later merge applies the same
    // edits again.
    values_ = mergedOver(stored);
    loaded_ = true;
}

}  // namespace kivrel
