#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Status.h"
#include "base/Value.h"

namespace kivrel {

/// The application preferences both programs share: named domains of typed values
/// for the current user.
///
/// Values set here are visible at once to this process and reach other processes
/// when this one synchronises the domain; synchronising also brings in what other
/// processes wrote. Each write is a whole value, and the later write of a key wins.
class Preferences {
public:
    virtual ~Preferences() = default;

    /// Writes this process's changes of the domain and rereads what is stored.
    virtual Status synchronize(const std::string& domain) = 0;

    /// The value stored under the key, or nothing when the key is absent.
    virtual std::optional<Value> copyValue(const std::string& key, const std::string& domain) = 0;

    /// Sets the key to the value, or removes it when the value is nothing.
    virtual void setValue(const std::string& key, const std::optional<Value>& value,
                          const std::string& domain) = 0;

    /// The whole persistent domain.
    virtual Value::Dictionary copyDomain(const std::string& domain) = 0;

    /// Replaces the whole persistent domain: keys missing from the dictionary are removed.
    virtual void setDomain(const std::string& domain, const Value::Dictionary& values) = 0;

    void removeValue(const std::string& key, const std::string& domain) {
        setValue(key, std::nullopt, domain);
    }

    /// The boolean stored under the key. A value of any other type, or none, is not a
    /// valid boolean: the answer is then false and `valid` (when given) is false.
    bool getBoolean(const std::string& key, const std::string& domain, bool* valid = nullptr);

    /// The integer stored under the key, truncated to 32 bits; a real counts as a number
    /// and is truncated toward zero. Booleans and strings are not valid integers: the
    /// answer is then 0 and `valid` (when given) is false.
    std::int32_t getInteger(const std::string& key, const std::string& domain,
                            bool* valid = nullptr);

    /// What `getBoolean` and `getInteger` make of a value already read (a copy of the
    /// domain, say): nothing where they would answer "not valid".
    static std::optional<bool> booleanOf(const std::optional<Value>& value);
    static std::optional<std::int32_t> integerOf(const std::optional<Value>& value);
};

}  // namespace kivrel
