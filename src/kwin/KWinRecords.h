#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Rect.h"
#include "linux/ScaledScreen.h"
#include "platform/WindowList.h"

namespace kivrel {

/// One window as the script's `ListWindows` answers it (org.kivrel.KWinScript1.xml): the
/// frame in KWin's logical pixels, top-left origin.
struct KWinWindowRecord {
    std::string id;  // KWin's internalId
    float x = 0, y = 0, width = 0, height = 0;
    std::string caption, resourceClass, desktopFileName;
    std::int32_t pid = 0;
    std::int32_t desktop = 0;  // 1-based, -1 on all desktops
    bool onCurrentDesktop = true;
    std::int32_t screen = -1;  // an index of ListScreens
    bool minimized = false, keepAbove = false, active = false;
};

/// One screen as `ListScreens` answers it: logical pixels, and its scale where the
/// scripting API tells it (KWin 6; null in KWin 5).
struct KWinScreenRecord {
    float x = 0, y = 0, width = 0, height = 0;
    std::optional<double> scale;
    bool active = false;

    Rect logical() const { return {x, y, width, height}; }
};

/// What the script reports, read from its JSON answers and mapped onto the records the
/// window model expects:
///
///     window        a window of the current desktop that is not minimized; the other
///                   desktops' windows are left out, as X11's other desktops are
///     number        a number of the agent's for KWin's window id (a UUID)
///     bounds        the frame, in device pixels of the window's screen
///     title         the caption; ownerName the resource class, else the desktop file's
///                   name
///     ownerPID      `pid`; none known: the window is an application of its own
///     layer         3 for a window kept above, else 0
///     order         KWin's stacking order, front to back
///
/// Each screen's scale is the script's where it tells one, else the one `ScaleOf` finds
/// for its logical rectangle (Qt's screens, in the agent), else 1.
class KWinRecords {
public:
    using NumberOf = std::function<std::uint32_t(const std::string& id)>;
    using ScaleOf = std::function<std::optional<double>(const Rect& logical)>;

    /// The answers read; nothing when the text is not what the interface says.
    static std::optional<std::vector<KWinWindowRecord>> readWindows(const std::string& json);
    static std::optional<std::vector<KWinScreenRecord>> readScreens(const std::string& json);

    /// The screens with their scales, in KWin's order (the windows' screen indices).
    static std::vector<ScaledScreen> scaled(const std::vector<KWinScreenRecord>& screens,
                                            const ScaleOf& scaleOf);
    /// The main screen's index: the one at the origin, else the first; -1 for none.
    static int mainScreen(const std::vector<ScaledScreen>& screens);

    static std::vector<WindowInfo> windowsOf(const std::vector<KWinWindowRecord>& windows,
                                             const std::vector<ScaledScreen>& screens,
                                             const NumberOf& numberOf);
};

}  // namespace kivrel
