#include "platform/Preferences.h"

#include <cmath>
#include <limits>

namespace kivrel {

bool Preferences::getBoolean(const std::string& key, const std::string& domain, bool* valid) {
    std::optional<Value> value = copyValue(key, domain);
    std::optional<bool> b = value ? value->asBoolean() : std::nullopt;
    if (valid) *valid = b.has_value();
    return b.value_or(false);
}

std::int32_t Preferences::getInteger(const std::string& key, const std::string& domain,
                                     bool* valid) {
    std::optional<Value> value = copyValue(key, domain);
    std::optional<double> number = value ? value->asNumber() : std::nullopt;
    std::optional<std::int32_t> result;
    if (auto i = value ? value->asInteger() : std::nullopt) {
        result = static_cast<std::int32_t>(*i);
    } else if (number && std::isfinite(*number)) {
        double truncated = std::trunc(*number);
        if (truncated <= std::numeric_limits<std::int32_t>::max() &&
            truncated >= std::numeric_limits<std::int32_t>::min())
            result = static_cast<std::int32_t>(truncated);
    }
    if (valid) *valid = result.has_value();
    return result.value_or(0);
}

}  // namespace kivrel
