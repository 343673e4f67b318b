#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/Value.h"

namespace kivrel {

/// One process's view of a settings domain: the values last read from storage with
/// this process's changes applied, and the changes not yet written.
///
/// Synchronising writes only the changed keys over what is stored, so a write of one
/// key by this process never loses another process's write of another key.
class DomainCache {
public:
    bool loaded() const { return loaded_; }
    bool hasChanges() const { return !changes_.empty(); }

    std::optional<Value> value(const std::string& key) const;
    const Value::Dictionary& values() const { return values_; }

    /// Records a change (nothing = removal) and applies it to the cached values.
    void set(const std::string& key, const std::optional<Value>& value);

    /// Replaces every value; keys added, removed or given another value become changes.
    /// Answers whether anything changed.
    bool replaceAll(const Value::Dictionary& values);

    /// What storage should hold: the stored values with this process's changes on top.
    Value::Dictionary mergedOver(const Value::Dictionary& stored) const;

    /// Takes what storage now holds as the cached values and forgets the changes.
    void reset(Value::Dictionary stored);

    /// Takes what storage now holds, keeping this process's changes on top of it.
    void rebase(const Value::Dictionary& stored);

private:
    bool loaded_ = false;
    Value::Dictionary values_;
    std::map<std::string, std::optional<Value>> changes_;
};

}  // namespace kivrel
