#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Rect.h"

namespace kivrel {

/// What the system tells about one window of its window list.
struct WindowInfo {
    std::uint32_t number = 0;
    /// The owning process. Where the platform knows of none, a negative number that
    /// stands for the window alone, as an application of its own.
    std::int32_t ownerPID = 0;
    std::optional<std::string> ownerName;  // absent when the system reports none
    std::optional<std::string> title;      // absent when the window has no title entry
    Rect bounds;                           // top-left origin, y downward
    std::int32_t layer = 0;
    std::int32_t sharingState = 1;  // 0: not shared at all
    float alpha = 1;
    bool onScreen = true;
};

/// Options of a window list request; they combine as a bit mask.
namespace window_list_option {
inline constexpr std::uint32_t kAll = 0;
inline constexpr std::uint32_t kOnScreenOnly = 1;
inline constexpr std::uint32_t kOnScreenAboveWindow = 2;
inline constexpr std::uint32_t kOnScreenBelowWindow = 4;
inline constexpr std::uint32_t kIncludingWindow = 8;
inline constexpr std::uint32_t kExcludeDesktopElements = 16;
}  // namespace window_list_option

/// The system's list of windows.
class WindowList {
public:
    virtual ~WindowList() = default;

    /// The windows selected by the option mask relative to a reference window (0 for
    /// none), front to back; nothing when the system gives no list. With the null
    /// reference window, "below the window" means every on-screen window. The whole
    /// list is asked for in one call so that the platform can pipeline its requests.
    virtual std::optional<std::vector<WindowInfo>> copyWindowInfo(
        std::uint32_t options, std::uint32_t relativeToWindow) = 0;

    /// The window that held the keyboard focus when the latest list was taken; 0 when
    /// the system does not say. Where the system stacks the focused window in front this
    /// is the front window; tiling window managers focus windows without restacking them.
    virtual std::uint32_t focusedWindow() = 0;
};

}  // namespace kivrel
