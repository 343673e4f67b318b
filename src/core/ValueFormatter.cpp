/*
 * Renders a value as property-list text by recursion, each nested value becoming a string of its
 * own that the enclosing dictionary or array adds to its text. The indent passed down grows by one
 * per level and affects only the lines a container starts itself. Scalars ignore it.
 */
#include "core/ValueFormatter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace kivrel {

namespace {

constexpr double kUnixSecondsAt2001 = 978307200.0;

// One level is four spaces. The count must not be negative, as the cast would turn it into an
// enormous length.
std::string spaces(int n) { return std::string(static_cast<size_t>(n) * 4, ' '); }

bool isPlainCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.' || c == '$' || c == '/' || c == ':' || c == '-';
}

std::string formatReal(double r) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, r);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// Two digits per byte, high half first, with a space before every fourth byte but the first: 01 02
// 03 04 05 gives "<01020304 05>", and no bytes give "<>".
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
    bool plain = !text.empty();
    for (char c : text) plain = plain && isPlainCharacter(c);
    if (plain) return text;
    std::string out = "\"";
    for (char c : text) {
        // The backslash goes in ahead of the character, which is then added as usual; a newline is
        // instead replaced whole by a backslash and an n, keeping the string on one line.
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
    // Flooring keeps fractions before 1970 in the right second: -1.5 becomes -2, where a plain
    // cast would give -1.
    double unix = std::floor(date.secondsSince2001 + kUnixSecondsAt2001);
    std::time_t t = static_cast<std::time_t>(unix);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

std::string ValueFormatter::format(const Value& value, int indent) {
    switch (value.type()) {
        case Value::Type::Boolean: return *value.asBoolean() ? "1" : "0";
        case Value::Type::Integer: return std::to_string(*value.asInteger());
        case Value::Type::Real: return formatReal(*value.asNumber());
        case Value::Type::String: return quoted(*value.asString());
        case Value::Type::Data: return formatData(*value.asData());
        case Value::Type::Date: return "\"" + formatDate(*value.asDate()) + "\"";
        case Value::Type::Dictionary: {
            std::string out = "{\n";
            for (const auto& [key, item] : *value.asDictionary()) {
                out += spaces(indent + 1) + quoted(key) + " = ";
                if (item.is(Value::Type::Dictionary) || item.is(Value::Type::Array))
                    out += spaces(1);
                out += format(item, indent + 1) + ";\n";
            }
            // The closing bracket lines up with the line that opened the container, so an empty
            // dictionary still takes two lines.
            return out + spaces(indent) + "}";
        }
        case Value::Type::Array: {
            const Value::Array& items = *value.asArray();
            std::string out = "(\n";
            for (size_t i = 0; i < items.size(); ++i) {
                out += spaces(indent + 1) + format(items[i], indent + 1);
                out += i + 1 < items.size() ? ",\n" : "\n";
            }
            return out + spaces(indent) + ")";
        }
    }
    // Each case above returns, so only a type without a case gets here, and it yields empty text.
    return {};
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
    return out << ValueFormatter::format(value);
}

}  // namespace kivrel
