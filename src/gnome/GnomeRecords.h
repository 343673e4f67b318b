#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Rect.h"
#include "linux/ScaledScreen.h"
#include "platform/WindowList.h"

namespace kivrel {

/// One window as the extension's `ListWindows` reports it (org.kivrel.Shell1.xml): the
/// visible frame in the stage's logical pixels, top-left origin.
struct GnomeWindowRecord {
    std::uint64_t id = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::string title, wmClass, appId;
    std::uint32_t pid = 0;
    std::int32_t workspace = 0, monitor = 0;
    bool minimized = false, onCurrentWorkspace = true, above = false;
};

/// One monitor as `ListMonitors` reports it: logical pixels and its scale.
struct GnomeMonitorRecord {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    double scale = 1;
    bool primary = false;

    /// The monitor in the window list's space: X11's device pixels, where each screen
    /// keeps its corner and its size is multiplied by its scale (as Qt places screens).
    Rect device() const;
    /// A logical rectangle on this monitor in the window list's space.
    Rect toDevice(const Rect& logical) const;
    /// A rectangle of the window list's space on this monitor in logical pixels.
    Rect toLogical(const Rect& device) const;
    ScaledScreen scaled() const;
};

/// What the extension reports, mapped onto the records the window model expects:
///
///     window        a window of the current workspace that is not minimized; the other
///                   workspaces' windows are left out, as X11's other desktops are
///     number        a number of the agent's for the shell's 64-bit window id
///     bounds        the visible frame, in device pixels of the window's monitor
///     title         the title; ownerName `wm_class`, else the GTK application id
///     ownerPID      `pid`; none known: the window is an application of its own
///     layer         3 for a window kept above, else 0
///     order         the shell's, front to back
class GnomeRecords {
public:
    /// The shell's id of a window as a number of the window list, and back.
    using NumberOf = std::function<std::uint32_t(std::uint64_t id)>;

    static std::vector<WindowInfo> windowsOf(const std::vector<GnomeWindowRecord>& windows,
                                             const std::vector<GnomeMonitorRecord>& monitors,
                                             const NumberOf& numberOf);
    /// The monitors, the primary one first, then in GNOME's order.
    static std::vector<GnomeMonitorRecord> mainFirst(std::vector<GnomeMonitorRecord> monitors);
};

}  // namespace kivrel
