#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/WindowList.h"

namespace kivrel {

/// What a window list request with an option mask and a reference window asks for, so
/// that every implementation of the window list answers it the same way.
class WindowListRequest {
public:
    WindowListRequest(std::uint32_t options, std::uint32_t relativeTo)
        : options_(options), relativeTo_(relativeTo) {}

    /// The reference window alone (including it, and neither above nor below it).
    bool referenceAlone() const {
        return relativeTo_ != 0 && (options_ & window_list_option::kIncludingWindow) && !relative();
    }
    /// Windows chosen by where they lie against the reference window.
    bool relative() const {
        using namespace window_list_option;
        return relativeTo_ != 0 && (options_ & (kOnScreenAboveWindow | kOnScreenBelowWindow));
    }
    /// Whether a window at this place against the reference (negative: in front of it,
    /// 0: the reference itself, positive: behind it) is asked for.
    bool wantsPlace(int place) const {
        using namespace window_list_option;
        if (!relative()) return true;
        if (place < 0) return options_ & kOnScreenAboveWindow;
        if (place > 0) return options_ & kOnScreenBelowWindow;
        return options_ & kIncludingWindow;
    }
    /// Whether the window passes the on-screen and desktop-element options.
    bool keeps(const WindowInfo& window, bool desktopElement) const {
        using namespace window_list_option;
        const std::uint32_t onScreenOptions =
            referenceAlone() ? kOnScreenOnly
                             : kOnScreenOnly | kOnScreenAboveWindow | kOnScreenBelowWindow;
        if ((options_ & onScreenOptions) && !window.onScreen) return false;
        return !((options_ & kExcludeDesktopElements) && desktopElement && !referenceAlone());
    }

    /// What it asks for of a compositor's whole list (front to back, no desktop elements):
    /// the same answer whichever compositor told the list.
    std::vector<WindowInfo> chosenFrom(const std::vector<WindowInfo>& all) const {
        const auto reference = std::find_if(
            all.begin(), all.end(), [&](const WindowInfo& w) { return w.number == relativeTo_; });
        std::vector<WindowInfo> list;
        if (referenceAlone()) {
            if (reference != all.end() && keeps(*reference, false)) list.push_back(*reference);
            return list;
        }
        if (relative() && reference == all.end()) return list;
        for (auto it = all.begin(); it != all.end(); ++it) {
            const int place = it < reference ? -1 : (it == reference ? 0 : 1);
            if (wantsPlace(place) && keeps(*it, false)) list.push_back(*it);
        }
        return list;
    }

private:
    std::uint32_t options_;
    std::uint32_t relativeTo_;
};

}  // namespace kivrel
