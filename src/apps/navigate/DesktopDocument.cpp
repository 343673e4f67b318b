/*
 * Fills a desktop and its settings from a JSON document. loadFile reads the file into text, the
 * text overload of load checks nesting and syntax through parse, and the JSON overload takes
 * screens, main screen height, settings and windows in that order. The first bad entry ends the
 * load with a Status naming its place, such as windows[2].bounds; sections applied before it stay
 * applied. Only "windows" is required.
 */
#include "apps/navigate/DesktopDocument.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_set>

#include "base/Constants.h"

namespace kivrel {

namespace {

using Json = nlohmann::json;

std::optional<std::int64_t> integerOf(const Json& j) {
    // Unsigned comes first because is_number_integer is true for unsigned numbers too.
    // 9223372036854775808, one above the signed maximum, is refused here instead of turning
    // negative. A number written 3.0 is a float and gives no integer.
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (j.is_number_integer()) return j.get<std::int64_t>();
    return std::nullopt;
}

Status expected(const std::string& where, const std::string& what) {
    return Status::failure(where + ": expected " + what);
}

Status readRect(const Json& j, const std::string& where, Rect& out) {
    if (!j.is_array() || j.size() != 4) return expected(where, "an array of four numbers");
    float v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (!j[i].is_number()) return expected(where, "an array of four numbers");
        v[i] = j[i].get<float>();
    }
    // Written only after all four numbers were read, so a failure leaves out as it was.
    out = {v[0], v[1], v[2], v[3]};
    return Status::success();
}

Status readInteger(const Json& object, const char* key, const std::string& where, std::int64_t low,
                   std::int64_t high, std::int64_t& out) {
    auto it = object.find(key);
    // A missing key is no error and leaves out alone, so the caller's starting value serves as the
    // default. A null is not missing here: it fails as no whole number.
    if (it == object.end()) return Status::success();
    auto value = integerOf(*it);
    if (!value || *value < low || *value > high)
        return expected(where + "." + key, "a whole number from " + std::to_string(low) + " to " +
                                               std::to_string(high));
    out = *value;
    return Status::success();
}

Status readOptionalString(const Json& object, const char* key, const std::string& where,
                          std::optional<std::string>& out) {
    auto it = object.find(key);
    // Unlike in readInteger, null counts as absent.
    if (it == object.end() || it->is_null()) return Status::success();
    if (!it->is_string()) return expected(where + "." + key, "a string");
    out = it->get<std::string>();
    return Status::success();
}

Status readWindow(const Json& j, const std::string& where, WindowInfo& w) {
    if (!j.is_object()) return expected(where, "an object");
    auto number = j.find("number");
    // Needs its own check, since readInteger would accept a missing number and leave n at 0,
    // outside the allowed range.
    if (number == j.end()) return Status::failure(where + ": the window has no \"number\"");
    // These are the values a window gets when its keys are left out: pid 0, layer 0, sharing 1.
    std::int64_t n = 0, pid = 0, layer = 0, sharing = 1;
    if (Status s = readInteger(j, "number", where, 1, std::numeric_limits<std::uint32_t>::max(), n);
        !s)
        return s;
    // The limits are those of the 32-bit fields, so the casts below lose nothing.
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    if (Status s = readInteger(j, "pid", where, lo, hi, pid); !s) return s;
    if (Status s = readInteger(j, "layer", where, lo, hi, layer); !s) return s;
    if (Status s = readInteger(j, "sharing", where, lo, hi, sharing); !s) return s;
    w.number = static_cast<std::uint32_t>(n);
    w.ownerPID = static_cast<std::int32_t>(pid);
    w.layer = static_cast<std::int32_t>(layer);
    w.sharingState = static_cast<std::int32_t>(sharing);
    if (Status s = readOptionalString(j, "owner", where, w.ownerName); !s) return s;
    if (Status s = readOptionalString(j, "title", where, w.title); !s) return s;
    auto bounds = j.find("bounds");
    if (bounds == j.end()) return Status::failure(where + ": the window has no \"bounds\"");
    if (Status s = readRect(*bounds, where + ".bounds", w.bounds); !s) return s;
    // Without the key, w keeps the alpha it came with; the range of a given one is not checked.
    if (auto alpha = j.find("alpha"); alpha != j.end()) {
        if (!alpha->is_number()) return expected(where + ".alpha", "a number");
        w.alpha = alpha->get<float>();
    }
    return Status::success();
}

// Converts recursively, and one item that cannot be converted, such as a null deep inside, makes
// the whole value fail. The recursion is as deep as the document, which parse limits for text.
std::optional<Value> valueOf(const Json& j) {
    switch (j.type()) {
        case Json::value_t::boolean:
            return Value::boolean(j.get<bool>());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            if (auto i = integerOf(j)) return Value::integer(*i);
            return std::nullopt;
        case Json::value_t::number_float:
            return Value::real(j.get<double>());
        case Json::value_t::string:
            return Value::string(j.get<std::string>());
        case Json::value_t::object: {
            Value::Dictionary dict;
            for (auto it = j.begin(); it != j.end(); ++it) {
                auto v = valueOf(it.value());
                if (!v) return std::nullopt;
                dict.insert_or_assign(it.key(), std::move(*v));
            }
            return Value::dictionary(std::move(dict));
        }
        case Json::value_t::array: {
            Value::Array array;
            for (const Json& item : j) {
                auto v = valueOf(item);
                if (!v) return std::nullopt;
                array.push_back(std::move(*v));
            }
            return Value::array(std::move(array));
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

Status DesktopDocument::parse(const std::string& text, const std::string& what, Json& out) {
    // The depth is measured on the text first, in one pass: the parser's callback that
    // could do it makes parsing quadratic in the document's length.
    if (nestingOf(text) > kMaxNesting)
        return Status::failure(what + " is nested deeper than " + std::to_string(kMaxNesting) +
                               " levels");
    // With exceptions off, a syntax error gives a discarded value, tested next, instead of a
    // throw.
    out = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (out.is_discarded()) return Status::failure(what + " is not valid JSON");
    return Status::success();
}

// Counts open brackets outside strings and keeps the highest count: {"a":[1,"[["]} gives 2, as the
// brace makes 1, the bracket 2, and those inside the string are skipped. A text without brackets
// gives 0.
int DesktopDocument::nestingOf(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // An escaped character cannot end the string. In "\\" the second backslash clears the
            // flag, so the quote after it does close.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Kinds of bracket are not matched, and a stray closer may take the depth below zero;
            // the parser rejects such text at that closer, before reaching anything deeper.
            --depth;
        }
    }
    return deepest;
}

Status DesktopDocument::load(const std::string& text, SimDesktop& desktop, Preferences& settings) {
    Json doc;
    if (Status parsed = parse(text, "the desktop", doc); !parsed) return parsed;
    return load(doc, desktop, settings);
}

// Does not measure nesting itself: a caller that passes JSON directly has to have limited its
// depth, as parse does.
Status DesktopDocument::load(const Json& doc, SimDesktop& desktop, Preferences& settings) {
    if (!doc.is_object()) return expected("the desktop", "a JSON object");

    if (auto screens = doc.find("screens"); screens != doc.end()) {
        if (!screens->is_array() || screens->empty())
            return expected("screens", "a non-empty array of [x, y, width, height]");
        std::vector<Rect> frames;
        for (std::size_t i = 0; i < screens->size(); ++i) {
            Rect r;
            if (Status s = readRect((*screens)[i], "screens[" + std::to_string(i) + "]", r); !s)
                return s;
            frames.push_back(r);
        }
        // Set in one go after all frames were read, so a bad one leaves the desktop's screens
        // unchanged.
        desktop.setScreens(std::move(frames));
    }
    if (auto height = doc.find("mainScreenHeight"); height != doc.end()) {
        if (!height->is_number()) return expected("mainScreenHeight", "a number");
        desktop.setMainScreenHeight(height->get<float>());
    }
    if (auto values = doc.find("settings"); values != doc.end()) {
        if (!values->is_object()) return expected("settings", "an object of setting values");
        for (auto it = values->begin(); it != values->end(); ++it) {
            auto v = valueOf(it.value());
            if (!v)
                return expected("settings." + it.key(),
                                "a boolean, number, string, object or array");
            // Values are set one by one, so those before a refused one are already set when the
            // load fails, but synchronize has not been called for them.
            settings.setValue(it.key(), *v, TBXKVAppID);
        }
        settings.synchronize(TBXKVAppID);
    }
    auto windows = doc.find("windows");
    if (windows == doc.end()) return Status::failure("the desktop has no \"windows\"");
    // The key must be there, but an empty array is accepted and adds no windows.
    if (!windows->is_array()) return expected("windows", "an array of windows");
    std::unordered_set<std::uint32_t> numbers;
    for (std::size_t i = 0; i < windows->size(); ++i) {
        WindowInfo w;
        std::string where = "windows[" + std::to_string(i) + "]";
        if (Status s = readWindow((*windows)[i], where, w); !s) return s;
        // insert reports false for a number already seen. Only this document's windows are
        // compared, not those the desktop may hold already.
        if (!numbers.insert(w.number).second)
            return Status::failure(where + ": window number " + std::to_string(w.number) +
                                   " appears twice");
        // The array runs from front to back: each window goes behind the ones before it, so the
        // first entry ends up in front of the others.
        desktop.addWindowAtBack(w);
    }
    return Status::success();
}

Status DesktopDocument::loadFile(const std::string& path, SimDesktop& desktop,
                                 Preferences& settings) {
    std::ifstream in(path);
    if (!in) return Status::failure("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    // From here on messages speak of "the desktop" and not of the path. An empty file opens but
    // then fails as invalid JSON.
    return load(text.str(), desktop, settings);
}

}  // namespace kivrel
