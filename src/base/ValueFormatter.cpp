/*
 * Turns a value into property-list text by one recursive walk that appends to a single string.
 * Each container writes its items one level deeper than itself and its closing bracket at its own
 * level. Dictionary keys and string values share one quoting rule, and the stream operator takes
 * the same path from indent 0.
 */
#include "base/ValueFormatter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace kivrel {

namespace {

// From 1970-01-01 to 2001-01-01 UTC: 11323 days of 86400 seconds.
constexpr double kUnixSecondsAt2001 = 978307200.0;

bool isPlainCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '$' || c == '/' || c == ':' || c == '-';
}

// Without a precision, to_chars gives the shortest text that reads back as the same double,
// whatever the locale: 2.0 becomes "2". It writes no terminator, hence the string built from a
// range.
std::string formatReal(double r) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, r);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string formatData(const Value::Data& bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "<";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += ' ';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0xF];
    }
    return out + ">";
}

}  // namespace

std::string ValueFormatter::quoted(const std::string& text) {
    // An empty string counts as not plain, so that it shows as "" instead of vanishing from the
    // text.
    bool plain = !text.empty();
    for (char c : text) plain = plain && isPlainCharacter(c);
    if (plain) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string ValueFormatter::formatDate(Value::Date date) {
    // Rounds down, where the cast alone would round towards zero: half a second before 1970
    // becomes -1, which prints as 23:59:59 of the day before, not 0.
    double unix = std::floor(date.secondsSince2001 + kUnixSecondsAt2001);
    std::time_t t = static_cast<std::time_t>(unix);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

namespace {

void appendSpaces(std::string& out, int n) {
    out.append(static_cast<size_t>(n) * 4, ' ');
}

// Appends to one string instead of building and copying one per level, so that the
// work grows with the size of the value, not with its depth times its size.
void append(std::string& out, const Value& value, int indent) {
    switch (value.type()) {
        case Value::Type::Dictionary: {
            out += "{\n";
            for (const auto& [key, item] : *value.asDictionary()) {
                appendSpaces(out, indent + 1);
                out += ValueFormatter::quoted(key);
                out += " = ";
                // The gap precedes only the opening bracket of a container under a key; a
                // container inside an array follows its indent directly.
                if (item.is(Value::Type::Dictionary) || item.is(Value::Type::Array))
                    appendSpaces(out, 1);
                append(out, item, indent + 1);
                out += ";\n";
            }
            appendSpaces(out, indent);
            out += '}';
            return;
        }
        case Value::Type::Array: {
            const Value::Array& items = *value.asArray();
            out += "(\n";
            for (size_t i = 0; i < items.size(); ++i) {
                appendSpaces(out, indent + 1);
                append(out, items[i], indent + 1);
                // Commas separate array items, so the last has none, whereas every dictionary
                // entry ends in a semicolon.
                out += i + 1 < items.size() ? ",\n" : "\n";
            }
            appendSpaces(out, indent);
            out += ')';
            return;
        }
        case Value::Type::Boolean:
            out += *value.asBoolean() ? "1" : "0";
            return;
        case Value::Type::Integer:
            out += std::to_string(*value.asInteger());
            return;
        case Value::Type::Real:
            out += formatReal(*value.asNumber());
            return;
        case Value::Type::String:
            out += ValueFormatter::quoted(*value.asString());
            return;
        case Value::Type::Data:
            out += formatData(*value.asData());
            return;
        case Value::Type::Date:
            out += '"';
            out += ValueFormatter::formatDate(*value.asDate());
            out += '"';
            return;
    }
}

}  // namespace

// The indent does not apply to the first line, which the caller has already begun: with indent 1 a
// dictionary opens with a bare "{", its keys stand 8 spaces in and its "}" 4.
std::string ValueFormatter::format(const Value& value, int indent) {
    std::string out;
    append(out, value, indent);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
    return out << ValueFormatter::format(value);
}

}  // namespace kivrel
