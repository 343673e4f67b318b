#include "linux/WindowListApplications.h"

#include <errno.h>
#include <signal.h>

#include <algorithm>
#include <cctype>

#include "linux/LinuxProcessList.h"
#include "linux/NamedIcon.h"

namespace kivrel {

std::vector<WindowInfo> WindowListApplications::windowsOf(std::int32_t pid) {
    // Only the windows that show: a hidden tab shares its frame with the tab in front,
    // and bringing it forward would hide the window that was selected.
    std::vector<WindowInfo> mine;
    if (auto all = allWindows())
        for (WindowInfo& w : *all)
            if (w.ownerPID == pid && w.onScreen) mine.push_back(std::move(w));
    return mine;
}

std::optional<std::vector<AXWindow>> WindowListApplications::windowsOfApplication(
    std::int32_t pid) {
    if (pid == 0 || !exists(pid)) return std::nullopt;
    std::vector<AXWindow> list;
    for (const WindowInfo& w : windowsOf(pid)) {
        const Rect& b = w.bounds;
        list.push_back({w.number, Point{b.x, b.y}, Size{b.width, b.height}});
    }
    return list;
}

bool WindowListApplications::raise(std::int32_t pid, std::uint64_t element) {
    const auto window = static_cast<std::uint32_t>(element);
    if (!activate(window)) return false;
    raised_[pid] = window;
    return true;
}

bool WindowListApplications::exists(std::int32_t pid) {
    if (pid < 0) {
        // A window standing for its own application lives as long as the window.
        const auto number = static_cast<std::uint32_t>(-static_cast<std::int64_t>(pid));
        auto all = allWindows();
        return all && std::any_of(all->begin(), all->end(),
                                  [&](const WindowInfo& w) { return w.number == number; });
    }
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool WindowListApplications::setFrontProcess(std::int32_t pid, bool frontWindowOnly) {
    if (!exists(pid)) return false;
    std::vector<WindowInfo> mine = windowsOf(pid);
    auto raised = raised_.find(pid);
    if (raised != raised_.end()) {
        // The window raised just before is the application's front window now.
        auto it = std::find_if(mine.begin(), mine.end(),
                               [&](const WindowInfo& w) { return w.number == raised->second; });
        if (it != mine.end()) std::rotate(mine.begin(), it, it + 1);
        raised_.erase(raised);
    }
    if (mine.empty()) return false;
    if (frontWindowOnly) return activate(mine.front().number);
    // From the back, so that the application's front window ends in front.
    bool ok = true;
    for (auto it = mine.rbegin(); it != mine.rend(); ++it) ok = activate(it->number) && ok;
    return ok;
}

std::shared_ptr<const PlatformImage> WindowListApplications::applicationIcon(std::int32_t pid) {
    std::string name;
    for (const WindowInfo& w : windowsOf(pid))
        if (w.ownerName) {
            name = *w.ownerName;
            break;
        }
    // The icon theme's icon of the application (named as its app id or class), else the
    // generic one.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return std::make_shared<NamedIcon>(name.empty() ? std::string(NamedIcon::kGenericApplication)
                                                    : name);
}

std::optional<std::string> WindowListApplications::frontmostBundleIdentifier() {
    auto all = allWindows();
    if (!all || all->empty()) return std::nullopt;
    const std::uint32_t focused = focusedWindow();
    if (focused == 0) return LinuxProcessList::bundleIdentifierOfProcess(all->front().ownerPID);
    for (const WindowInfo& w : *all)
        if (w.number == focused) return LinuxProcessList::bundleIdentifierOfProcess(w.ownerPID);
    return std::nullopt;
}

}  // namespace kivrel
