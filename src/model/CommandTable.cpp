/*
 * Converts between a key code and the form the settings store it in. Reading goes from the
 * assignment dictionary through a lenient number parser; writing produces a decimal string which
 * that parser reads back to the same code.
 */
#include "model/CommandTable.h"

#include <limits>
#include <string>

namespace kivrel {

std::int32_t intValueOfString(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t magnitude = 0;
    const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Clamping at 2147483648, one past the largest 32-bit value, keeps the next multiplication
        // within 64 bits however many digits follow, and still lets "-2147483648" through exactly.
        if (magnitude > limit) magnitude = limit;
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> keyCodeOfAssignment(const Value& assignment) {
    const Value::Dictionary* dict = assignment.asDictionary();
    if (!dict) return std::nullopt;
    auto it = dict->find(TBXKeycode);
    if (it == dict->end()) return std::nullopt;
    // The entry is written as a string; a number is read as the same decimal text.
    if (const std::string* s = it->second.asString()) return intValueOfString(*s);
    if (auto n = it->second.asInteger()) return static_cast<std::int32_t>(*n);
    // An entry that reads as neither string nor integer gives 0, unlike a missing entry, which
    // gives nothing.
    return 0;
}

Value assignmentForKeyCode(std::int32_t keyCode) {
    return Value::dictionary({{TBXKeycode, Value::string(std::to_string(keyCode))}});
}

}  // namespace kivrel
