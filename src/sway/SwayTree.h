#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/Rect.h"
#include "platform/WindowList.h"

namespace kivrel {

/// One output (screen) as sway lays it out: its rectangle in the layout's logical
/// pixels (the window list's space on sway) and its scale.
struct SwayOutput {
    std::string name;
    Rect logical;
    double scale = 1;
    bool focused = false;
};

/// What sway's layout tree says of the desktop, mapped onto the records the window
/// model expects:
///
///     window        a view (a container with a pid) on an output's current workspace;
///                   the scratchpad and the other workspaces are left out
///     number        the container's id (what `[con_id=N]` names)
///     bounds        `rect` plus the title bar above it (`deco_rect`'s height), in the
///                   layout's logical pixels: one space for every output, whatever its
///                   scale (the overlay draws each output's part at its own scale)
///     title         `name`; ownerName `app_id`, else the X11 class of an XWayland view
///     ownerPID      `pid`; none known: the window is an application of its own
///     onScreen      false for the hidden tabs of a tabbed or stacked container
///     order         front to back: a fullscreen view first, then the floating views
///                   above the tiled ones, each group in the workspace's focus order
///                   (the most recently focused first); the focused output first
class SwayTree {
public:
    /// The outputs that are on, from `get_outputs` or the tree's output nodes.
    static std::vector<SwayOutput> outputsOf(const nlohmann::json& outputs);
    /// One output node or record; nothing for the scratchpad's or one that is off.
    static std::optional<SwayOutput> outputOf(const nlohmann::json& output);
    /// The windows of the visible workspaces, front to back; `focused` receives the
    /// focused view's number (0: none).
    static std::vector<WindowInfo> windowsOf(const nlohmann::json& tree, std::uint32_t& focused);

private:
    struct Walk;
};

}  // namespace kivrel
