/*
 * Keeps a window stack in one vector whose order is the stacking order, frontmost first, and
 * answers window list requests by walking it. Adding, raising and closing windows edit that vector
 * directly, so the next request sees the change and there is no depth number to keep in step.
 * Windows are looked up by number, and a change to an unknown number returns false and alters
 * nothing.
 */
#include "platform/sim/SimDesktop.h"

#include <algorithm>

namespace kivrel {

using namespace window_list_option;

SimDesktop::SimDesktop() : screens_{{0, 0, 1440, 900}} {}

void SimDesktop::setScreens(std::vector<Rect> frames) { screens_ = std::move(frames); }

float SimDesktop::mainScreenHeight() {
    if (mainScreenHeight_) return *mainScreenHeight_;
    return screens_.empty() ? 0 : screens_.front().height;
}

void SimDesktop::addWindowAtBack(const WindowInfo& window, bool desktopElement) {
    windows_.push_back({window, desktopElement});
}

void SimDesktop::addWindowInFront(const WindowInfo& window, bool desktopElement) {
    windows_.insert(windows_.begin(), {window, desktopElement});
}

std::vector<SimDesktop::Window>::iterator SimDesktop::find(std::uint32_t number) {
    return std::find_if(windows_.begin(), windows_.end(),
                        [&](const Window& w) { return w.info.number == number; });
}

const SimDesktop::Window* SimDesktop::window(std::uint32_t number) const {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const Window& w) { return w.info.number == number; });
    return it == windows_.end() ? nullptr : &*it;
}

bool SimDesktop::moveWindow(std::uint32_t number, const Rect& bounds) {
    auto it = find(number);
    if (it == windows_.end()) return false;
    it->info.bounds = bounds;
    return true;
}

bool SimDesktop::bringToFront(std::uint32_t number) {
    auto it = find(number);
    if (it == windows_.end()) return false;
    // Rotates just the part from the front up to this window, so the windows it passes keep their
    // order: raising C in A B C D gives C A B D.
    std::rotate(windows_.begin(), it, it + 1);
    return true;
}

bool SimDesktop::closeWindow(std::uint32_t number) {
    auto it = find(number);
    if (it == windows_.end()) return false;
    windows_.erase(it);
    return true;
}

std::uint32_t SimDesktop::frontWindow() const {
    for (const Window& w : windows_)
        if (w.info.onScreen && !w.desktopElement) return w.info.number;
    return 0;
}

std::optional<std::vector<WindowInfo>> SimDesktop::copyWindowInfo(std::uint32_t options,
                                                                  std::uint32_t relativeTo) {
    if (!listAvailable_) return std::nullopt;
    std::vector<WindowInfo> list;
    // With a reference of 0 the above and below options choose no side; further down they merely
    // drop off-screen windows.
    const bool relative = relativeTo != 0 && (options & (kOnScreenAboveWindow | kOnScreenBelowWindow));
    // Only the reference window itself.
    if (relativeTo != 0 && (options & kIncludingWindow) && !relative) {
        if (const Window* w = window(relativeTo)) list.push_back(w->info);
        return list;
    }
    auto reference = relative ? find(relativeTo) : windows_.end();
    // An unknown reference gives an empty list, while nullopt is kept for a desktop that gives no
    // list at all.
    if (relative && reference == windows_.end()) return list;
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (relative) {
            // Iterator order is stacking order, so a smaller iterator lies in front. For on-screen
            // windows 10, 20, 30 with reference 20, the above and including options together pick
            // 10 and 20.
            bool above = it < reference, below = it > reference;
            bool isReference = it == reference;
            bool wanted = (above && (options & kOnScreenAboveWindow)) ||
                          (below && (options & kOnScreenBelowWindow)) ||
                          (isReference && (options & kIncludingWindow));
            if (!wanted) continue;
        }
        if ((options & (kOnScreenOnly | kOnScreenAboveWindow | kOnScreenBelowWindow)) &&
            !it->info.onScreen)
            continue;
        if ((options & kExcludeDesktopElements) && it->desktopElement) continue;
        list.push_back(it->info);
    }
    return list;
}

}  // namespace kivrel
