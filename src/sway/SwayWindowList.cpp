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
    std::erase_if(windows, [this](const WindowInfo& w) { return exclude_ && exclude_(w); });
    if (perTurn_) windows_ = windows;
    return windows;
}

std::optional<std::vector<WindowInfo>> SwayWindowList::copyWindowInfo(std::uint32_t options,
                                                                      std::uint32_t relativeTo) {
    std::optional<std::vector<WindowInfo>> all = allWindows();
    if (!all) return std::nullopt;
    const WindowListRequest request(options, relativeTo);
    const auto reference = std::find_if(
        all->begin(), all->end(), [&](const WindowInfo& w) { return w.number == relativeTo; });
    std::vector<WindowInfo> list;
    if (request.referenceAlone()) {
        if (reference != all->end() && request.keeps(*reference, false)) list.push_back(*reference);
        return list;
    }
    if (request.relative() && reference == all->end()) return list;
    for (auto it = all->begin(); it != all->end(); ++it) {
        const int place = it < reference ? -1 : (it == reference ? 0 : 1);
        if (request.wantsPlace(place) && request.keeps(*it, false)) list.push_back(*it);
    }
    return list;
}

std::vector<SwayOutput> SwayWindowList::outputs() {
    if (perTurn_ && outputs_) return *outputs_;
    std::optional<nlohmann::json> reply = ipc_.request(SwayIpc::kGetOutputs);
    std::vector<SwayOutput> list = reply ? SwayTree::outputsOf(*reply) : std::vector<SwayOutput>{};
    auto origin = std::find_if(list.begin(), list.end(), [](const SwayOutput& o) {
        return o.logical.x == 0 && o.logical.y == 0;
    });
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
    for (const SwayOutput& o : list) frames.push_back(fromTopLeftOrigin(o.logical, height));
    return frames;
}

}  // namespace kivrel
