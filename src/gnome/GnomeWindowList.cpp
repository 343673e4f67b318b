/*
 * Answers window and screen queries from the shell's lists, fetched on first use and kept in
 * windows_ and monitors_ until newTurn() drops them. A window query runs from copyWindowInfo
 * through allWindows, which maps the shell's records onto the monitors and swaps each 64-bit id
 * for a number from numberOf. The number maps outlive newTurn(), so a window keeps its number from
 * turn to turn. An unanswered request is not kept, so the next call asks the shell again.
 */
#include "gnome/GnomeWindowList.h"

#include <algorithm>

#include "platform/WindowListRequest.h"

namespace kivrel {

// Numbers count up from 1 as ids are first seen, which leaves 0 free for idOf to mean no window.
// No entry is removed, so size plus one is unused: with three ids known, a fourth gets 4.
std::uint32_t GnomeWindowList::numberOf(std::uint64_t id) {
    const auto known = numbers_.find(id);
    if (known != numbers_.end()) return known->second;
    const auto number = static_cast<std::uint32_t>(numbers_.size() + 1);
    numbers_[id] = number;
    ids_[number] = id;
    return number;
}

std::uint64_t GnomeWindowList::idOf(std::uint32_t number) const {
    const auto id = ids_.find(number);
    return id == ids_.end() ? 0 : id->second;
}

std::vector<GnomeMonitorRecord> GnomeWindowList::monitors() {
    if (monitors_) return *monitors_;
    // The windows' monitor indices count in GNOME's order: the primary comes first only
    // for the screens.
    std::optional<std::vector<GnomeMonitorRecord>> list = shell_.listMonitors();
    if (list) monitors_ = list;
    return list.value_or(std::vector<GnomeMonitorRecord>{});
}

std::optional<std::vector<WindowInfo>> GnomeWindowList::allWindows() {
    if (windows_) return windows_;
    std::optional<std::vector<GnomeWindowRecord>> records = shell_.listWindows();
    if (!records) return std::nullopt;
    std::vector<WindowInfo> windows = GnomeRecords::windowsOf(
        *records, monitors(), [this](std::uint64_t id) { return numberOf(id); });
    std::erase_if(windows, [this](const WindowInfo& w) { return exclude_ && exclude_(w); });
    windows_ = windows;
    return windows;
}

std::optional<std::vector<WindowInfo>> GnomeWindowList::copyWindowInfo(std::uint32_t options,
                                                                       std::uint32_t relativeTo) {
    std::optional<std::vector<WindowInfo>> all = allWindows();
    if (!all) return std::nullopt;
    return WindowListRequest(options, relativeTo).chosenFrom(*all);
}

float GnomeWindowList::mainScreenHeight() {
    const std::vector<GnomeMonitorRecord> list = GnomeRecords::mainFirst(monitors());
    return list.empty() ? 0 : list.front().device().height;
}

std::vector<Rect> GnomeWindowList::screenFrames() {
    const std::vector<GnomeMonitorRecord> list = GnomeRecords::mainFirst(monitors());
    std::vector<Rect> frames;
    if (list.empty()) return frames;
    // Each screen is converted with the main screen's height, not its own, so that the frames
    // share one coordinate space.
    const float height = list.front().device().height;
    for (const GnomeMonitorRecord& m : list)
        frames.push_back(fromTopLeftOrigin(m.device(), height));
    return frames;
}

}  // namespace kivrel
