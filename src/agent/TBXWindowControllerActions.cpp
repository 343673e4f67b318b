// Bringing the selected window to the front, and the alert beep.
#include "agent/TBXWindowController.h"
#include "base/Constants.h"

namespace kivrel {

bool TBXWindowController::snap() {
    checkForAXAPI();
    if (takingScreenshot_) return false;
    const WindowRecord* record = windows_.dictForWindowID(currentWindowID_);
    if (!record) return false;
    const std::int32_t pid = record->windowPID;  // the record goes with the next snapshot
    std::optional<std::uint64_t> element = copyUIElementForWindowID(currentWindowID_);
    bool ok = services_.processes.exists(pid);
    if (!element) {
        // Without the window's own element the application comes forward as a whole.
        if (ok) ok = services_.processes.setFrontProcess(pid, false);
    } else if (ok) {
        if (windows_.showAllWindowsFor(currentWindowID_)) {
            ok = services_.processes.setFrontProcess(pid, false);
        } else {
            // Raise the window within its application, then bring the application forward
            // with only that window.
            ok = services_.accessibility.raise(pid, *element) &&
                 services_.processes.setFrontProcess(pid, true);
        }
    }
    if (!ok) return false;
    // The snap key's own key-up must not reach the application as a stray Return.
    services_.keyboard.postKeyEvent(kReturnKeyCode, false);
    return true;
}

std::optional<std::uint64_t> TBXWindowController::copyUIElementForWindowID(std::uint32_t windowID) {
    const WindowRecord* record = windows_.dictForWindowID(windowID);
    if (!record) return std::nullopt;
    auto axWindows = services_.accessibility.windowsOfApplication(record->windowPID);
    if (!axWindows) return std::nullopt;
    const float height = services_.screens.mainScreenHeight();
    std::optional<std::uint64_t> candidate;
    for (const AXWindow& w : *axWindows) {
        if (!w.position || !w.size) continue;
        Rect frame{w.position->x, height - w.position->y - w.size->height, w.size->width,
                   w.size->height};
        // By frame alone: of two windows with the same frame, the later one is taken.
        if (frame == record->windowRect) candidate = w.element;
    }
    return candidate;
}

void TBXWindowController::beepIfEnabled() {
    if (settings_.beep) services_.sound.beep();
}

void TBXWindowController::checkForAXAPI() {
    if (services_.accessibility.isEnabled()) return;
    debugLog("    accessibility access is off");
    if (accessibilityGuide_) accessibilityGuide_();
}

}  // namespace kivrel
