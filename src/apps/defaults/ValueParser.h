#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Value.h"

namespace kivrel {

/// Turns the typed arguments of `kivrel-defaults write` into a value:
/// `-bool`, `-int`, `-float`, `-string`, `-data HEX`, `-date ISO8601`, `-dict KEY VALUE ...`,
/// `-array VALUE ...`, or a plain string.
class ValueParser {
public:
    struct Result {
        std::optional<Value> value;
        std::string error;  // what was expected, when there is no value
    };

    /// The value the words describe; refused, with the reason, when the settings file
    /// could not keep it exactly.
    static Result parse(const std::vector<std::string>& words);

    static std::optional<bool> parseBoolean(const std::string& text);
    static std::optional<std::int64_t> parseInteger(const std::string& text);
    static std::optional<double> parseReal(const std::string& text);
    static std::optional<Value::Data> parseHex(const std::string& text);
    /// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM:SS" with an optional ".fraction" and "Z" or
    /// "+HH:MM"/"-HH:MM"; without a zone the time is UTC.
    static std::optional<Value::Date> parseDate(const std::string& text);

private:
    static Result parseWords(const std::vector<std::string>& words);
};

}  // namespace kivrel
