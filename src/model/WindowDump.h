#pragma once

#include <string>
#include <vector>

#include "base/Value.h"
#include "platform/WindowList.h"

namespace kivrel {

class TBXWindowArray;

/// The window list as the debug capture saves it: one dictionary per window the system
/// reports, in its order, saying whether the agent's snapshot left the window out.
struct WindowDump {
    /// The dump of `list` against `snapshot`; bounds turned into the bottom-left space of
    /// a main screen that high.
    static Value dump(const std::vector<WindowInfo>& list, const TBXWindowArray& snapshot,
                      float mainScreenHeight);
    /// The dump as old-style property-list text.
    static std::string text(const Value& dump);
    /// A rectangle as it is written in the dump: "{{x, y}, {width, height}}".
    static std::string rectString(const Rect& r);
};

/// "Yes" or "No".
const char* BOOLString(bool value);

}  // namespace kivrel
