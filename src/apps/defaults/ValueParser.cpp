/*
 * Turns the words of a command line into one typed Value, or into a message saying why that is
 * impossible. parse is the way in: parseWords chooses the type by the leading flag and calls the
 * matching text parser, and unstorable then walks the result to refuse what the settings file
 * could not keep. The text parsers share no state and answer nullopt for text they cannot read in
 * full, which parseWords turns into an error naming the flag.
 */
#include "apps/defaults/ValueParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace kivrel {

namespace {

// Unix time of 2001-01-01T00:00:00Z: 11323 days of 86400 seconds. Value::Date counts from that
// moment, so parseDate subtracts this.
constexpr double kUnixSecondsAt2001 = 978307200.0;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Answers false when the range runs past the end of the text, so parseDate can call it before it
// has checked the length.
bool allDigits(const std::string& s, size_t from, size_t count) {
    if (from + count > s.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The range must have passed allDigits, since std::stoi throws on text that does not start with a
// number. With at most four digits the result cannot overflow.
int number(const std::string& s, size_t from, size_t count) {
    return std::stoi(s.substr(from, count));
}

}  // namespace

std::optional<bool> ValueParser::parseBoolean(const std::string& text) {
    if (text == "true" || text == "TRUE" || text == "yes" || text == "YES" || text == "1")
        return true;
    if (text == "false" || text == "FALSE" || text == "no" || text == "NO" || text == "0")
        return false;
    return std::nullopt;
}

std::optional<std::int64_t> ValueParser::parseInteger(const std::string& text) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars reads a minus sign but not a plus sign, so a leading plus is skipped by
    // hand.
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Requiring ptr to reach the end refuses trailing text such as "12px"; a number too large for
    // 64 bits comes back as an error in ec.
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return value;
}

std::optional<double> ValueParser::parseReal(const std::string& text) {
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // std::from_chars also reads "inf" and "nan", which the finiteness test refuses.
    if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Pairs digits while skipping spaces and angle brackets, so "<0a 1f>" gives the bytes 10 (0 * 16 +
// 10) and 31 (1 * 16 + 15). high holds the first digit of a pair, or -1 between pairs; if one is
// left over at the end, the digit count was odd and the text is refused. Empty text gives empty
// data.
std::optional<Value::Data> ValueParser::parseHex(const std::string& text) {
    Value::Data bytes;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '<' || c == '>') continue;
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        if (high < 0) {
            high = d;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + d));
            high = -1;
        }
    }
    if (high >= 0) return std::nullopt;
    return bytes;
}

// Accepts YYYY-MM-DD, optionally followed by 'T' or a space and HH:MM:SS, then a fraction, then Z
// or an offset such as +02:00. A date alone means midnight, and a time without a zone is taken as
// UTC.
std::optional<Value::Date> ValueParser::parseDate(const std::string& text) {
    if (!allDigits(text, 0, 4) || text.size() < 10 || text[4] != '-' || !allDigits(text, 5, 2) ||
        text[7] != '-' || !allDigits(text, 8, 2))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = number(text, 0, 4) - 1900;
    tm.tm_mon = number(text, 5, 2) - 1;
    tm.tm_mday = number(text, 8, 2);
    size_t i = 10;
    double fraction = 0;
    int offsetSeconds = 0;
    if (i < text.size()) {
        // With i at 10, the time needs 19 characters in all; the length is tested before the
        // separators at i + 3 and i + 6 are read.
        if ((text[i] != 'T' && text[i] != ' ') || !allDigits(text, i + 1, 2) ||
            text.size() < i + 9 || text[i + 3] != ':' || !allDigits(text, i + 4, 2) ||
            text[i + 6] != ':' || !allDigits(text, i + 7, 2))
            return std::nullopt;
        tm.tm_hour = number(text, i + 1, 2);
        tm.tm_min = number(text, i + 4, 2);
        tm.tm_sec = number(text, i + 7, 2);
        i += 9;
        if (i < text.size() && text[i] == '.') {
            size_t start = i;
            ++i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
            if (i == start + 1) return std::nullopt;
            // The slice starts at the point, so ".25" becomes "0.25".
            fraction = std::stod("0" + text.substr(start, i - start));
        }
        if (i < text.size()) {
            if (text[i] == 'Z' && i + 1 == text.size()) {
                ++i;
            } else if ((text[i] == '+' || text[i] == '-') && text.size() == i + 6 &&
                       allDigits(text, i + 1, 2) && text[i + 3] == ':' &&
                       allDigits(text, i + 4, 2)) {
                int sign = text[i] == '-' ? -1 : 1;
                offsetSeconds =
                    sign * (number(text, i + 1, 2) * 3600 + number(text, i + 4, 2) * 60);
                i = text.size();
            } else {
                return std::nullopt;
            }
        }
    }
    // Second 60 is let through for leap seconds; timegm carries 23:59:60 over to midnight of the
    // next day.
    if (tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 60)
        return std::nullopt;
    // timegm reads the fields as UTC, so the result does not depend on the machine's time zone as
    // it would with mktime.
    std::time_t unix = ::timegm(&tm);
    // Local time is ahead of UTC for a positive offset, hence the subtraction:
    // 2001-01-01T02:00:00+02:00 is 978314400 - 7200 = 978307200, which is stored as 0.
    double seconds = static_cast<double>(unix) - offsetSeconds + fraction;
    return Value::Date{seconds - kUnixSecondsAt2001};
}

namespace {

// The settings file keeps a date as whole seconds since 2001 in 32 bits.
constexpr double kEarliestDate = -2147483648.0, kLatestDate = 2147483647.0;

bool isStorableText(const std::string& text) {
    // XML 1.0 holds no control characters but tab, line feed and carriage return.
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would count as
        // control characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    });
}

/// Why the settings file could not keep the value exactly; empty when it can.
std::string unstorable(const Value& value) {
    if (auto text = value.asString(); text && !isStorableText(*text))
        return "the settings file cannot keep control characters (other than tab and line breaks) "
               "in a string";
    // Comparing the floor lets a fraction within the last second pass: 2147483647.5 is still in
    // range.
    if (auto date = value.asDate(); date && (std::floor(date->secondsSince2001) < kEarliestDate ||
                                             std::floor(date->secondsSince2001) > kLatestDate))
        return "the settings file keeps dates from 1932-12-13T20:45:52Z to 2069-01-19T03:14:07Z "
               "only";
    if (auto dict = value.asDictionary()) {
        for (const auto& [key, item] : *dict) {
            // The key is wrapped as a string value so that the recursive call supplies the same
            // message as for a string.
            if (!isStorableText(key)) return unstorable(Value::string(key));
            if (std::string why = unstorable(item); !why.empty()) return why;
        }
    }
    if (auto array = value.asArray()) {
        for (const Value& item : *array)
            if (std::string why = unstorable(item); !why.empty()) return why;
    }
    return {};
}

}  // namespace

// Both kinds of failure come back alike, with no value and the reason in error, so a caller needs
// to test value alone.
ValueParser::Result ValueParser::parse(const std::vector<std::string>& words) {
    Result result = parseWords(words);
    if (result.value) {
        if (std::string why = unstorable(*result.value); !why.empty()) return {std::nullopt, why};
    }
    return result;
}

ValueParser::Result ValueParser::parseWords(const std::vector<std::string>& words) {
    if (words.empty()) return {std::nullopt, "a value is missing"};
    const std::string& flag = words[0];
    if (flag == "-dict" || flag == "-dictionary") {
        // The flag plus whole pairs makes an odd count: "-dict keycode 12" is three words. The
        // flag alone gives an empty dictionary.
        if (words.size() % 2 == 0) return {std::nullopt, "-dict expects KEY VALUE pairs"};
        Value::Dictionary dict;
        // Values inside a dictionary stay strings, so 12 is kept as "12"; for a repeated key the
        // last value wins.
        for (size_t i = 1; i + 1 < words.size(); i += 2)
            dict.insert_or_assign(words[i], Value::string(words[i + 1]));
        return {Value::dictionary(std::move(dict)), {}};
    }
    if (flag == "-array") {
        Value::Array array;
        for (size_t i = 1; i < words.size(); ++i) array.push_back(Value::string(words[i]));
        return {Value::array(std::move(array)), {}};
    }
    // A negative number such as "-5" parses as a real and therefore falls through to the plain
    // string below, as does a lone "-"; other words with a leading dash are treated as type flags.
    if (flag.size() > 1 && flag[0] == '-' && !parseReal(flag)) {
        const std::string* text = words.size() == 2 ? &words[1] : nullptr;
        if (!text) return {std::nullopt, flag + " expects exactly one value"};
        if (flag == "-string") return {Value::string(*text), {}};
        if (flag == "-bool" || flag == "-boolean") {
            if (auto b = parseBoolean(*text)) return {Value::boolean(*b), {}};
            return {std::nullopt,
                    "-bool expects true, false, yes, no, 1 or 0, not \"" + *text + "\""};
        }
        if (flag == "-int" || flag == "-integer") {
            if (auto n = parseInteger(*text)) return {Value::integer(*n), {}};
            return {std::nullopt, "-int expects a whole number, not \"" + *text + "\""};
        }
        if (flag == "-float") {
            // Settings hold reals as 32-bit floats.
            if (auto r = parseReal(*text)) return {Value::real(static_cast<float>(*r)), {}};
            return {std::nullopt, "-float expects a number, not \"" + *text + "\""};
        }
        if (flag == "-data") {
            if (auto d = parseHex(*text)) return {Value::data(std::move(*d)), {}};
            return {std::nullopt,
                    "-data expects pairs of hexadecimal digits, not \"" + *text + "\""};
        }
        if (flag == "-date") {
            if (auto d = parseDate(*text)) return {Value::date(*d), {}};
            return {std::nullopt,
                    "-date expects an ISO 8601 date such as 2026-12-16T08:30:00Z, not \"" + *text +
                        "\""};
        }
        return {std::nullopt, "unknown value type " + flag +
                                  " (expected -bool, -int, -float, -string, -data, -date, -dict "
                                  "or -array)"};
    }
    // No type is guessed for a plain word: "5" or "true" becomes a string, and a number or boolean
    // needs its flag.
    if (words.size() != 1) return {std::nullopt, "a plain value must be a single word"};
    return {Value::string(flag), {}};
}

}  // namespace kivrel
