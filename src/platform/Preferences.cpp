/*
 * Reads typed preferences by fetching the raw value through copyValue and converting it with
 * static helpers. An empty result becomes false or 0, and only valid tells that apart from a
 * stored false or 0.
 */
#include "platform/Preferences.h"

#include <cmath>
#include <limits>

namespace kivrel {

bool Preferences::getBoolean(const std::string& key, const std::string& domain, bool* valid) {
    std::optional<bool> b = booleanOf(copyValue(key, domain));
    if (valid) *valid = b.has_value();
    return b.value_or(false);
}

std::int32_t Preferences::getInteger(const std::string& key, const std::string& domain,
                                     bool* valid) {
    std::optional<std::int32_t> i = integerOf(copyValue(key, domain));
    if (valid) *valid = i.has_value();
    return i.value_or(0);
}

std::optional<bool> Preferences::booleanOf(const std::optional<Value>& value) {
    return value ? value->asBoolean() : std::nullopt;
}

std::optional<std::int32_t> Preferences::integerOf(const std::optional<Value>& value) {
    if (!value) return std::nullopt;
    if (auto i = value->asInteger()) return static_cast<std::int32_t>(*i);
    std::optional<double> number = value->asNumber();
    // NaN would slip through both range comparisons below, so it must be refused here.
    if (!number || !std::isfinite(*number)) return std::nullopt;
    // Truncating before the range check lets 2147483647.9 through as 2147483647, while
    // 2147483648.0 gives nothing.
    const double truncated = std::trunc(*number);
    if (truncated > std::numeric_limits<std::int32_t>::max() ||
        truncated < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(truncated);
}

}  // namespace kivrel
