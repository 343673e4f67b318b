#pragma once

#include <string>

#include "base/Rect.h"
#include "platform/WindowList.h"

namespace kivrel {

/// The rules that drop windows that must never be selected: menus, palettes, tiny
/// windows, untitled windows and windows of certain applications.
class WindowFilter {
public:
    enum Rule {
        kKept = 0,
        kIgnoredOwner = 1,        // an application whose windows are never selected
        kUntitled = 2,            // no title, and not a file manager window
        kIgnoredTitle = 3,        // an owner and title pair that is always dropped
        kTiny = 4,                // less than 40 points both wide and high
        kNotShared = 5,           // the system does not share the window at all
        kAboveFloatingLevel = 6,  // menus, the menu bar, the dock, panels, overlays
    };

    /// The first rule that drops the window, or kKept. `owner` is the owner's name
    /// ("unknown" when the system reports none); `frame` is the converted frame.
    static Rule exclusionRule(const std::string& owner, const WindowInfo& window,
                              const Rect& frame);

    /// The owner name of a window as records hold it.
    static std::string ownerName(const WindowInfo& window);

    static const char* describe(Rule rule);

    /// The floating window level: windows above it are dropped.
    static constexpr std::int32_t kFloatingWindowLevel = 3;
    /// The normal window level.
    static constexpr std::int32_t kNormalWindowLevel = 0;
};

}  // namespace kivrel
