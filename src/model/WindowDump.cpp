/*
 * Turns a window list into a value tree, one dictionary per window with frames and flags as
 * strings, which text() then prints.
 */
#include "model/WindowDump.h"

#include <sstream>

#include "base/ValueFormatter.h"
#include "model/TBXWindowArray.h"

namespace kivrel {

namespace {

std::string number(float f) {
    // Default stream precision keeps six significant digits and drops trailing zeros: 103.0f gives
    // "103", 1234.567f gives "1234.57".
    std::ostringstream out;
    out << f;
    return out.str();
}

}  // namespace

const char* BOOLString(bool value) {
    return value ? "Yes" : "No";
}

std::string WindowDump::rectString(const Rect& r) {
    return "{{" + number(r.x) + ", " + number(r.y) + "}, {" + number(r.width) + ", " +
           number(r.height) + "}}";
}

Value WindowDump::dump(const std::vector<WindowInfo>& list, const TBXWindowArray& snapshot,
                       float mainScreenHeight) {
    Value::Array windows;
    for (const WindowInfo& w : list) {
        // Flips y to the bottom edge: on a screen 900 high, y 100 with height 200 becomes 900 -
        // 100 - 200 = 600.
        const Rect r{w.bounds.x, mainScreenHeight - w.bounds.y - w.bounds.height, w.bounds.width,
                     w.bounds.height};
        Value::Dictionary d;
        // A missing title or owner becomes one space, so both keys exist in each dictionary.
        d["windowName"] = Value::string(w.title.value_or(" "));
        d["appName"] = Value::string(w.ownerName.value_or(" "));
        d["windowID"] = Value::integer(w.number);
        d["windowLevel"] = Value::integer(w.layer);
        d["windowAlpha"] = Value::real(w.alpha);
        // Index -1 means the snapshot holds no window with this number.
        d["windowIsIgnored"] =
            Value::string(BOOLString(snapshot.indexForWindowWithID(w.number) == -1));
        d["windowRect"] = Value::string(rectString(r));
        windows.push_back(Value::dictionary(std::move(d)));
    }
    return Value::array(std::move(windows));
}

std::string WindowDump::text(const Value& dump) {
    return ValueFormatter::format(dump) + "\n";
}

}  // namespace kivrel
