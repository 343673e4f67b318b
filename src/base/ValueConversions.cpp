/*
 * Reads a value of whatever stored type as a bool, a float or a string by trying the accepted
 * types in turn; a value of another type falls through to false, 0 or an empty string.
 */
#include "base/ValueConversions.h"

#include <cstdlib>
#include <string>

namespace kivrel {

bool ValueConversions::boolValue(const Value& value) {
    if (auto b = value.asBoolean()) return *b;
    if (auto n = value.asNumber()) return *n != 0;
    if (const std::string* s = value.asString()) {
        std::size_t i = 0;
        while (i < s->size() && ((*s)[i] == ' ' || (*s)[i] == '\t' || (*s)[i] == '\n')) ++i;
        if (i < s->size() && ((*s)[i] == '+' || (*s)[i] == '-')) ++i;
        while (i < s->size() && (*s)[i] == '0') ++i;
        // Nothing is left after the blanks, sign and zeros; leaving here also keeps the index
        // below in range. "-007" stops at '7' and is true, "0.5" stops at '.' and is false.
        if (i == s->size()) return false;
        char c = (*s)[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

float ValueConversions::floatValue(const Value& value) {
    if (auto n = value.asNumber()) return static_cast<float>(*n);
    if (const std::string* s = value.asString()) return std::strtof(s->c_str(), nullptr);
    return 0;
}

std::string ValueConversions::stringFor(const Value::Dictionary& values, const std::string& key) {
    auto it = values.find(key);
    const std::string* s = it == values.end() ? nullptr : it->second.asString();
    return s ? *s : std::string();
}

}  // namespace kivrel
