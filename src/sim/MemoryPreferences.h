#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/DomainCache.h"
#include "platform/Preferences.h"

namespace kivrel {

/// What the simulated desktop keeps as stored settings: one dictionary per domain.
/// Several simulated processes share one store, as real ones share the files.
using MemoryPreferenceStore = std::map<std::string, Value::Dictionary>;

/// Preferences kept in memory, with the same rules as the file store: changes are
/// this process's until it synchronises; synchronising merges them over the store.
class MemoryPreferences : public Preferences {
public:
    explicit MemoryPreferences(
        std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>());

    Status synchronize(const std::string& domain) override;
    std::optional<Value> copyValue(const std::string& key, const std::string& domain) override;
    void setValue(const std::string& key, const std::optional<Value>& value,
                  const std::string& domain) override;
    Value::Dictionary copyDomain(const std::string& domain) override;
    void setDomain(const std::string& domain, const Value::Dictionary& values) override;

    const std::shared_ptr<MemoryPreferenceStore>& store() const { return store_; }

    /// How often this process visited the store, for tests that count them.
    struct Visits {
        int synchronizations = 0;
        int reads = 0;   ///< copyValue and copyDomain
        int writes = 0;  ///< setValue and setDomain
    };
    const Visits& visits() const { return visits_; }
    void resetVisits() { visits_ = {}; }

private:
    DomainCache& cache(const std::string& domain);

    std::shared_ptr<MemoryPreferenceStore> store_;
    std::map<std::string, DomainCache> caches_;
    Visits visits_;
};

}  // namespace kivrel
