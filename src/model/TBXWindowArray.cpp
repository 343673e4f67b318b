// The window model's life, the snapshot and the lookups.
#include "model/TBXWindowArray.h"

#include <memory>
#include <mutex>

#include "model/WindowFilter.h"
#include "platform/Screens.h"
#include "platform/WindowList.h"

namespace kivrel {

namespace {

// The owner and layers of the system's window overview.
constexpr char kOverviewOwner[] = "Dock";
// The layer alone does not identify the overview; `getWindowsOfType` also requires the owner to
// match.
bool isOverviewLayer(std::int32_t layer) {
    return layer == 499 || layer == 4;
}

}  // namespace

TBXWindowArray::TBXWindowArray(const WindowServices& services) : services_(services) {}

TBXWindowArray* TBXWindowArray::sharedTBXWindowArray(const WindowServices* services) {
    // Made once, under a lock, and kept until the process ends: nothing is torn down
    // behind the back of a caller still holding it while the process exits.
    static std::mutex creation;
    static TBXWindowArray* shared = nullptr;
    std::lock_guard<std::mutex> lock(creation);
    // The lock covers creation and the reading of the pointer, not later use of the instance.
    // Without services nothing is made, so a later call that brings them can still create it.
    if (!shared && services) shared = new TBXWindowArray(*services);
    return shared;
}

// The stored mask is 0 until `setAllowedWindowTypes` is called.
void TBXWindowArray::getWindows() {
    getWindowsOfType(allowedWindowTypes_);
}

// Replaces the whole snapshot, undoing any narrowing by the filters. When the system gives no
// list, the model ends up empty, with no focused window and the overview flag off.
void TBXWindowArray::getWindowsOfType(std::uint32_t optionMask) {
    inExpose_ = false;
    std::vector<WindowRecord> records;
    auto list = services_.windowList.copyWindowInfo(optionMask, 0);
    if (list) {
        const float height = services_.screens.mainScreenHeight();
        records.reserve(list->size());
        for (const WindowInfo& window : *list) {
            std::string owner = WindowFilter::ownerName(window);
            Rect frame = fromTopLeftOrigin(window.bounds, height);
            // Tested before the exclusion rules, so an overview window sets the flag even when it
            // is not kept as a record.
            if (isOverviewLayer(window.layer) && owner == kOverviewOwner) inExpose_ = true;
            if (WindowFilter::exclusionRule(owner, window, frame) != WindowFilter::kKept) continue;
            // The last field numbers the kept windows front to back: if the second of three is
            // excluded, the others get 0 and 1. The filters copy records unchanged, so after
            // narrowing this number can differ from the position in the list.
            records.push_back({window.number, std::move(owner), window.ownerPID,
                               window.title ? *window.title : " ", frame, window.layer,
                               static_cast<std::int32_t>(records.size())});
        }
    }
    // Pointers and references to earlier records, such as those from `dictForWindowID`, end here.
    myWindows_ = std::move(records);
    focusedWindowID_ = list ? services_.windowList.focusedWindow() : 0;
}

// Keeps exact name matches in their front-to-back order. Positions shift and record pointers
// become invalid. The focused identifier stays, so `startWindowID` falls back to the top normal
// window if the focused one was dropped.
void TBXWindowArray::filterWindowsFor(const std::string& appName) {
    std::vector<WindowRecord> kept;
    for (const WindowRecord& r : myWindows_)
        if (r.appName == appName) kept.push_back(r);
    myWindows_ = std::move(kept);
}

// Matches one level exactly, unlike `topNormalWindowID`, which also accepts lower levels. Calling
// it after `filterWindowsFor` narrows further, since both work on the current list.
void TBXWindowArray::filterWindowsForLevel(std::int32_t level) {
    std::vector<WindowRecord> kept;
    for (const WindowRecord& r : myWindows_)
        if (r.windowLevel == level) kept.push_back(r);
    myWindows_ = std::move(kept);
}

// The signed 64-bit parameter lets a caller pass the -1 of a failed `indexForWindowWithID` and get
// false, where an unsigned one would turn it into a huge position.
bool TBXWindowArray::indexExists(std::int64_t index) const {
    return !myWindows_.empty() && index >= 0 &&
           index < static_cast<std::int64_t>(myWindows_.size());
}

std::uint32_t TBXWindowArray::windowIDAtIndex(std::int64_t index) const {
    return indexExists(index) ? myWindows_[static_cast<std::size_t>(index)].windowID : 0;
}

std::int32_t TBXWindowArray::PIDAtIndex(std::int64_t index) const {
    return indexExists(index) ? myWindows_[static_cast<std::size_t>(index)].windowPID : 0;
}

Rect TBXWindowArray::rectAtIndex(std::int64_t index) const {
    return indexExists(index) ? myWindows_[static_cast<std::size_t>(index)].windowRect : kZeroRect;
}

// A linear search from the front; the position holds until the next snapshot or filter.
std::int32_t TBXWindowArray::indexForWindowWithID(std::uint32_t windowID) const {
    for (std::size_t i = 0; i < myWindows_.size(); ++i)
        if (myWindows_[i].windowID == windowID) return static_cast<std::int32_t>(i);
    return -1;
}

// The pointer refers into the model's own list, so it must not be kept across a snapshot or
// filter. The lookups below copy what they need from it.
const WindowRecord* TBXWindowArray::dictForWindowID(std::uint32_t windowID) const {
    std::int32_t i = indexForWindowWithID(windowID);
    return i < 0 ? nullptr : &myWindows_[static_cast<std::size_t>(i)];
}

std::int32_t TBXWindowArray::PIDForWindowID(std::uint32_t windowID) const {
    const WindowRecord* r = dictForWindowID(windowID);
    return r ? r->windowPID : 0;
}

std::string TBXWindowArray::NameForWindowWithID(std::uint32_t windowID) const {
    const WindowRecord* r = dictForWindowID(windowID);
    return r ? r->windowName : std::string();
}

std::string TBXWindowArray::AppForWindowWithID(std::uint32_t windowID) const {
    const WindowRecord* r = dictForWindowID(windowID);
    return r ? r->appName : std::string();
}

// An unknown window gives 0, which does not distinguish it from a known window at level 0;
// `dictForWindowID` does.
std::int32_t TBXWindowArray::levelForWindowWithID(std::uint32_t windowID) const {
    const WindowRecord* r = dictForWindowID(windowID);
    return r ? r->windowLevel : 0;
}

Rect TBXWindowArray::rectForWindowWithID(std::uint32_t windowID) const {
    const WindowRecord* r = dictForWindowID(windowID);
    return r ? r->windowRect : kZeroRect;
}

// The list runs front to back, so the first match is the frontmost; windows at higher levels are
// passed over even when they lie in front.
std::uint32_t TBXWindowArray::topNormalWindowID() const {
    for (const WindowRecord& r : myWindows_)
        if (r.windowLevel <= WindowFilter::kNormalWindowLevel) return r.windowID;
    return 0;
}

std::uint32_t TBXWindowArray::startWindowID() const {
    // The focused window may have been excluded from the snapshot or filtered out since, so it is
    // looked up again in the current list.
    if (const WindowRecord* focused = dictForWindowID(focusedWindowID_))
        if (focused->windowLevel <= WindowFilter::kNormalWindowLevel) return focused->windowID;
    return topNormalWindowID();
}

}  // namespace kivrel
