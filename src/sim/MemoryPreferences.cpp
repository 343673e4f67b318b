/*
 * Serves preferences from a cache per domain, placed before a store that several instances may
 * share. Reads and writes touch the cache; synchronising is what carries changes into the store
 * and brings in those of others.
 */
#include "sim/MemoryPreferences.h"

namespace kivrel {

MemoryPreferences::MemoryPreferences(std::shared_ptr<MemoryPreferenceStore> store)
    : store_(std::move(store)) {}

DomainCache& MemoryPreferences::cache(const std::string& domain) {
    DomainCache& c = caches_[domain];
    // Loaded from the store on first use and then kept: what another instance stores later stays
    // unseen here until the domain is synchronised.
    if (!c.loaded()) {
        auto it = store_->find(domain);
        c.reset(it == store_->end() ? Value::Dictionary{} : it->second);
    }
    return c;
}

Status MemoryPreferences::synchronize(const std::string& domain) {
    ++visits_.synchronizations;
    DomainCache& c = cache(domain);
    Value::Dictionary& stored = (*store_)[domain];
    // Merges over the store as it is now, not as it was when the cache was loaded, so what others
    // stored meanwhile is taken into account.
    if (c.hasChanges()) stored = c.mergedOver(stored);
    // Done without changes of our own too, so that a plain synchronise refreshes the cache.
    c.reset(stored);
    return Status::success();
}

std::optional<Value> MemoryPreferences::copyValue(const std::string& key,
                                                  const std::string& domain) {
    ++visits_.reads;
    return cache(domain).value(key);
}

void MemoryPreferences::setValue(const std::string& key, const std::optional<Value>& value,
                                 const std::string& domain) {
    ++visits_.writes;
    cache(domain).set(key, value);
}

Value::Dictionary MemoryPreferences::copyDomain(const std::string& domain) {
    ++visits_.reads;
    return cache(domain).values();
}

void MemoryPreferences::setDomain(const std::string& domain, const Value::Dictionary& values) {
    ++visits_.writes;
    cache(domain).replaceAll(values);
}

}  // namespace kivrel
