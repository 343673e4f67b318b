/*
 * Keeps the windows in one vector whose order is the stacking order, index 0 at the front, so
 * raising a window means moving its element. Lookups by window number go through find or window,
 * and callers turn an unknown number into false, a null pointer or a bare number in the trace. Key
 * events go to the process in activePid_, which bringApplicationForward sets after the restacking.
 * The focus is a separate override: while focus_ is empty, the front window has it.
 */
#include "sim/SimDesktop.h"

#include <algorithm>

#include "platform/WindowListRequest.h"

namespace kivrel {

SimDesktop::SimDesktop() : screens_{{0, 0, 1440, 900}} {}

void SimDesktop::note(const std::string& what) {
    if (trace_) trace_->add(what);
}

std::string SimDesktop::describe(std::uint32_t number) const {
    const Window* w = window(number);
    if (!w) return std::to_string(number);
    return std::to_string(number) + " \"" + w->info.title.value_or("") + "\" (" +
           w->info.ownerName.value_or("unknown") + ")";
}

void SimDesktop::setScreens(std::vector<Rect> frames) {
    screens_ = std::move(frames);
}

float SimDesktop::mainScreenHeight() {
    // A height set by a test outranks the first screen's, even after setScreens. Otherwise the
    // default layout gives 900 and an empty one gives 0.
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
    // The pointer goes into windows_, so adding, closing or restacking windows may leave it
    // dangling or pointing at another window.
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
    // Shifts the windows in front of it back by one and keeps their order: raising 3 in [1, 2, 3]
    // gives [3, 1, 2].
    std::rotate(windows_.begin(), it, it + 1);
    focus_.reset();  // the focus goes with it
    return true;
}

std::uint32_t SimDesktop::focusedWindow() {
    return focus_ ? *focus_ : frontWindow();
}

bool SimDesktop::closeWindow(std::uint32_t number) {
    auto it = find(number);
    if (it == windows_.end()) return false;
    windows_.erase(it);
    return true;
}

bool SimDesktop::setWindowTitle(std::uint32_t number, const std::string& title) {
    auto it = find(number);
    if (it == windows_.end()) return false;
    it->info.title = title;
    return true;
}

std::uint32_t SimDesktop::frontWindow() const {
    for (const Window& w : windows_)
        if (w.info.onScreen && !w.desktopElement) return w.info.number;
    return 0;
}

std::vector<std::uint32_t> SimDesktop::stackingOrder() const {
    std::vector<std::uint32_t> order;
    for (const Window& w : windows_) order.push_back(w.info.number);
    return order;
}

SimDesktop::Application& SimDesktop::addApplication(std::int32_t pid, const std::string& name) {
    // A known pid reuses its entry, so adding it again renames the application but keeps its other
    // settings.
    Application& app = applications_[pid];
    app.pid = pid;
    app.name = name;
    return app;
}

SimDesktop::Application* SimDesktop::application(std::int32_t pid) {
    auto it = applications_.find(pid);
    return it == applications_.end() ? nullptr : &it->second;
}

std::vector<std::uint32_t> SimDesktop::windowsOfApplication(std::int32_t pid) const {
    std::vector<std::uint32_t> ids;
    for (const Window& w : windows_)
        if (w.info.ownerPID == pid && !w.desktopElement) ids.push_back(w.info.number);
    return ids;
}

bool SimDesktop::raiseWithinApplication(std::uint32_t number) {
    auto it = find(number);
    if (it == windows_.end()) return false;
    const std::int32_t pid = it->info.ownerPID;
    auto first = std::find_if(windows_.begin(), windows_.end(),
                              [&](const Window& w) { return w.info.ownerPID == pid; });
    // The search stops at the window itself at the latest, so first never lies behind it. With A
    // and B as owners, raising A2 in [B1, A1, B2, A2] gives [B1, A2, A1, B2].
    std::rotate(first, it, it + 1);
    return true;
}

bool SimDesktop::bringApplicationForward(std::int32_t pid, bool frontWindowOnly) {
    Application* app = application(pid);
    if (!app || !app->running) return false;
    // The numbers are copied because bringToFront reorders windows_ during the loop. From [B1, A1,
    // A2], raising A2 and then A1 gives [A1, A2, B1]. A running application without windows still
    // becomes active.
    std::vector<std::uint32_t> mine = windowsOfApplication(pid);
    if (frontWindowOnly && !mine.empty()) mine.resize(1);
    // Bring them forward back to front, so that they keep their order.
    for (auto it = mine.rbegin(); it != mine.rend(); ++it) bringToFront(*it);
    activePid_ = pid;
    if (frontWindowOnly)
        note("front: window " + (mine.empty() ? std::string("none") : describe(mine.front())) +
             ", application " + app->name + " active");
    else
        note("front: all windows of " + app->name + ", application " + app->name + " active");
    return true;
}

void SimDesktop::deliverKey(std::uint16_t keyCode, bool down, bool synthetic) {
    // The delivery is recorded even when no application has the active pid; the trace then names
    // none.
    keys_.push_back({activePid_, keyCode, down, synthetic});
    Application* app = application(activePid_);
    note(std::string(synthetic ? "synthetic " : "") + "key " + std::to_string(keyCode) +
         (down ? " down" : " up") + " reaches " +
         (app ? app->name : std::string("no application")));
}

std::optional<std::vector<WindowInfo>> SimDesktop::copyWindowInfo(std::uint32_t options,
                                                                  std::uint32_t relativeTo) {
    // No value means the list could not be had, while an empty list can mean that the reference
    // window does not exist.
    if (!listAvailable_) return std::nullopt;
    const WindowListRequest request(options, relativeTo);
    std::vector<WindowInfo> list;
    if (request.referenceAlone()) {
        const Window* w = window(relativeTo);
        if (w && request.keeps(w->info, w->desktopElement)) list.push_back(w->info);
        return list;
    }
    auto reference = request.relative() ? find(relativeTo) : windows_.end();
    if (request.relative() && reference == windows_.end()) return list;
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        // The place is -1 in front of the reference, 0 for the reference itself and 1 behind it.
        // Without a reference the iterator is end(), so each window gets -1.
        const int place = it < reference ? -1 : (it == reference ? 0 : 1);
        if (request.wantsPlace(place) && request.keeps(it->info, it->desktopElement))
            list.push_back(it->info);
    }
    return list;
}

}  // namespace kivrel
