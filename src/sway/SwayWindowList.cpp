/*
 * Answers questions about windows and screens from sway's tree and output replies. With `perTurn_`
 * set, the first answer to each is kept and reused; a failed request is not kept, so the next call
 * asks again. The screen methods all build on `outputs()`, whose first entry serves as the main
 * screen.
 */
#include "sway/SwayWindowList.h"

#include <algorithm>

#include "platform/WindowListRequest.h"

namespace kivrel {

std::optional<std::vector<WindowInfo>> SwayWindowList::allWindows() {
    if (perTurn_ && windows_) return windows_;
    std::optional<nlohmann::json> tree = ipc_.request(SwayIpc::kGetTree);
    if (!tree) return std::nullopt;
    std::vector<WindowInfo> windows;
    // Where the JSON library could throw: a tree it cannot read is no window list.
    try {
        windows = SwayTree::windowsOf(*tree, focused_);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    // `focused_` was read from the whole tree, so it can name a window dropped here.
    std::erase_if(windows, [this](const WindowInfo& w) { return exclude_ && exclude_(w); });
    if (perTurn_) windows_ = windows;
    return windows;
}

std::optional<std::vector<WindowInfo>> SwayWindowList::copyWindowInfo(std::uint32_t options,
                                                                      std::uint32_t relativeTo) {
    std::optional<std::vector<WindowInfo>> all = allWindows();
    if (!all) return std::nullopt;
    return WindowListRequest(options, relativeTo).chosenFrom(*all);
}

std::vector<SwayOutput> SwayWindowList::outputs() {
    if (perTurn_ && outputs_) return *outputs_;
    std::optional<nlohmann::json> reply = ipc_.request(SwayIpc::kGetOutputs);
    std::vector<SwayOutput> list = reply ? SwayTree::outputsOf(*reply) : std::vector<SwayOutput>{};
    auto origin = std::find_if(list.begin(), list.end(), [](const SwayOutput& o) {
        return o.logical.x == 0 && o.logical.y == 0;
    });
    // Moves the output at 0,0 to the front and keeps the others in order: x = 1920, 0, 3840
    // becomes 0, 1920, 3840. With none there, sway's first stays in front.
    if (origin != list.end()) std::rotate(list.begin(), origin, origin + 1);
    if (perTurn_ && reply) outputs_ = list;
    return list;
}

float SwayWindowList::mainScreenHeight() {
    const std::vector<SwayOutput> list = outputs();
    return list.empty() ? 0 : list.front().logical.height;
}

std::vector<Rect> SwayWindowList::screenFrames() {
    const std::vector<SwayOutput> list = outputs();
    std::vector<Rect> frames;
    if (list.empty()) return frames;
    const float height = list.front().logical.height;
    // Each frame is converted with the main screen's height, not its own, so that all share one
    // space.
    for (const SwayOutput& o : list) frames.push_back(fromTopLeftOrigin(o.logical, height));
    return frames;
}

}  // namespace kivrel
