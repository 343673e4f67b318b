/*
 * Answers window and screen queries from what KWin's script lists, reading each list on first need
 * and keeping it until it is dropped. Records become numbered windows in allWindows(), which also
 * settles which one has the focus, and copyWindowInfo() selects from that result. A failed read is
 * not kept, so the next call asks again.
 */
#include "kwin/KWinWindowList.h"

#include "platform/WindowListRequest.h"

namespace kivrel {

std::uint32_t KWinWindowList::numberOf(const std::string& id) {
    const auto known = numbers_.find(id);
    if (known != numbers_.end()) return known->second;
    // Numbers start at 1, which leaves 0 to mean no window. Entries must not be erased singly:
    // with three known and one removed, size() + 1 would give 3 again, a number still in use.
    const auto number = static_cast<std::uint32_t>(numbers_.size() + 1);
    numbers_[id] = number;
    ids_[number] = id;
    return number;
}

std::string KWinWindowList::idOf(std::uint32_t number) const {
    const auto id = ids_.find(number);
    // An unknown number gives an empty id.
    return id == ids_.end() ? std::string() : id->second;
}

std::vector<ScaledScreen> KWinWindowList::screens() {
    if (screens_) return *screens_;
    std::optional<std::vector<KWinScreenRecord>> list;
    if (const std::optional<std::string> answer = ask_("ListScreens"))
        list = KWinRecords::readScreens(*answer);
    if (!list) return {};
    screens_ = KWinRecords::scaled(*list, scaleOf_);
    return *screens_;
}

std::optional<std::vector<KWinWindowRecord>> KWinWindowList::records() {
    if (records_) return records_;
    if (const std::optional<std::string> answer = ask_("ListWindows"))
        records_ = KWinRecords::readWindows(*answer);
    return records_;
}

// Nothing means the windows could not be read, which differs from an empty list.
std::optional<std::vector<WindowInfo>> KWinWindowList::allWindows() {
    if (windows_) return windows_;
    const std::optional<std::vector<KWinWindowRecord>> list = records();
    if (!list) return std::nullopt;
    std::vector<WindowInfo> windows = KWinRecords::windowsOf(
        *list, screens(), [this](const std::string& id) { return numberOf(id); });
    // Must run before the focus search below, which looks only among the windows that are left.
    std::erase_if(windows, [this](const WindowInfo& w) { return exclude_ && exclude_(w); });
    // The agent's own window with the focus (the overlay's) is none of the list's.
    focused_ = 0;
    for (const KWinWindowRecord& r : *list)
        if (r.active)
            for (const WindowInfo& w : windows)
                if (w.number == numberOf(r.id)) focused_ = w.number;
    // Stored together with focused_, so a cached return leaves the two in step.
    windows_ = windows;
    return windows;
}

std::optional<std::vector<WindowInfo>> KWinWindowList::copyWindowInfo(std::uint32_t options,
                                                                      std::uint32_t relativeTo) {
    std::optional<std::vector<WindowInfo>> all = allWindows();
    if (!all) return std::nullopt;
    return WindowListRequest(options, relativeTo).chosenFrom(*all);
}

float KWinWindowList::mainScreenHeight() {
    const std::vector<ScaledScreen> list = screens();
    const int main = KWinRecords::mainScreen(list);
    // A negative index means there is no main screen, for instance when the screens could not be
    // read; the height is then 0.
    return main < 0 ? 0 : list[static_cast<std::size_t>(main)].device().height;
}

std::vector<Rect> KWinWindowList::screenFrames() {
    const std::vector<ScaledScreen> list = screens();
    std::vector<Rect> frames;
    const int main = KWinRecords::mainScreen(list);
    if (main < 0) return frames;
    // All frames are converted with the main screen's height, not their own, so that they share
    // one coordinate system. The main screen goes first and the loop skips it; the others keep
    // their order.
    const float height = list[static_cast<std::size_t>(main)].device().height;
    frames.push_back(fromTopLeftOrigin(list[static_cast<std::size_t>(main)].device(), height));
    for (std::size_t i = 0; i < list.size(); ++i)
        if (static_cast<int>(i) != main)
            frames.push_back(fromTopLeftOrigin(list[i].device(), height));
    return frames;
}

}  // namespace kivrel
