// The double tap of the activation modifiers and the selection it leaves up without
// any key held.
#include "agent/TBXWindowController.h"
#include "base/ModifierMask.h"
#include "model/CommandTable.h"

namespace kivrel {

namespace {

/// The reason a persistent selection ended, as the log and its state tell it.
const char* interruptionName(SessionInterruptions::Kind kind) {
    switch (kind) {
        case SessionInterruptions::Kind::kLocked:
            return "session locked";
        case SessionInterruptions::Kind::kSleeping:
            return "sleep";
        case SessionInterruptions::Kind::kScreenSaver:
            return "screen saver";
        case SessionInterruptions::Kind::kPointerButton:
            return "mouse button";
    }
    return "interrupted";
}

}  // namespace

bool TBXWindowController::tapsHandled(bool wasHeld, bool isHeld, std::uint32_t flags,
                                      DoubleTap::Moment at) {
    const std::uint32_t mask = hKeyModsToCGEventParams(modifierKeyMask_);
    const bool othersHeld = (flags & ~mask) != 0;  // a modifier the activation does not use
    DoubleTap::Release release = DoubleTap::Release::kNone;
    if (isHeld && !wasHeld) {
        doubleTap_.pressed(at);
    } else if (othersHeld) {
        doubleTap_.interrupted();  // a chord with another modifier is no tap
    } else if (wasHeld && !isHeld) {
        release = doubleTap_.released(at);
    }
    if (persistent_) {
        // Modifiers neither start nor end the selection now; a tap brings it forward.
        if (release != DoubleTap::Release::kNone) endPersistentSelection("tap", false);
        return true;
    }
    if (release == DoubleTap::Release::kDoubleTap && settings_.doubleTapToActivate &&
        settings_.doubleTapForPersistent && currentlyActive_) {
        enterPersistentSelection();
        return true;
    }
    return false;
}

void TBXWindowController::enterPersistentSelection() {
    if (!keyHandler_.takeWholeKeyboard(true)) {
        debugLog("    the keyboard could not be taken: no persistent selection");
        deactivateOverlay();  // as the release of a held selection
        return;
    }
    persistent_ = true;
    persistentEndReason_.clear();
    debugLog("    persistent selection starts");
    persistentKeySeen();
    // Nothing may keep the screen from locking: a selection nobody holds ends as Escape
    // does when the session is taken away or the mouse is used.
    services_.interruptions.watch([this](SessionInterruptions::Kind kind) {
        endPersistentSelection(interruptionName(kind), true);
    });
}

void TBXWindowController::persistentKeySeen() {
    services_.runLoop.cancelPreviousPerformRequests(this, kPersistentSelector);
    services_.runLoop.performAfterDelay(this, kPersistentSelector, kPersistentTimeout,
                                        [this] { endPersistentSelection("timeout", true); });
}

void TBXWindowController::endPersistentSelection(const std::string& why, bool cancel) {
    if (!persistent_) return;
    if (cancel) currentWindowID_ = startingWindowID_;
    endingKey_ = why;
    deactivateOverlay();
}

void TBXWindowController::leavePersistentSelection(const std::string& why) {
    persistent_ = false;
    persistentEndReason_ = why;
    services_.runLoop.cancelPreviousPerformRequests(this, kPersistentSelector);
    services_.interruptions.stopWatching();
    keyHandler_.takeWholeKeyboard(false);
    debugLog("    persistent selection ends: " + why);
}

void TBXWindowController::otherKeyPressed(const Notification& note) {
    const KeyNotice* key = note.payloadAs<KeyNotice>();
    const bool repeat = key && key->repeated;
    // Keys the agent takes reach no listener: each one ends a tap in progress here.
    if (!repeat) doubleTap_.interrupted();
    if (!persistent_) return;
    persistentKeySeen();
    if (!repeat) beepIfEnabled();  // no command: the key goes nowhere
}

std::uint32_t TBXWindowController::underTarget(std::uint32_t flags) {
    // Shift walks the other way, unless it is one of the activation modifiers.
    const bool shift = (flags & kEventFlagShift) != 0 &&
                       (hKeyModsToCGEventParams(modifierKeyMask_) & kEventFlagShift) == 0;
    if (settings_.cycleAscending != shift) return windows_.windowOverWindowID(currentWindowID_);
    return moves_.targetFor(static_cast<std::size_t>(Command::MoveUnder), currentWindowID_,
                            windows_);
}

}  // namespace kivrel
