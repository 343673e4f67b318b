/*
 * Turns events from the keyboard taps into notifications and tells the tap, through the result of
 * handle(), whether the event is consumed (true) or passed on. Taps are made on first demand, then
 * switched on and off rather than made again. A separate heartbeat chain on the run loop measures
 * inactivity against lastUsed_.
 */
#include "agent/TBXKeyHandler.h"

#include <algorithm>

#include "base/ModifierMask.h"

namespace kivrel {

namespace {

constexpr char kHeartbeatSelector[] = "heartbeat";

/// An empty list means every key.
bool listed(const TBXKeyHandler::KeyList& keys, std::int32_t code) {
    // The pointer is not checked, so the lists given to setDownKeys() and setUpKeys() must not be
    // null.
    return keys->empty() || std::find(keys->begin(), keys->end(), code) != keys->end();
}

}  // namespace

TBXKeyHandler::TBXKeyHandler(KeyboardTaps& taps, RunLoop& runLoop, NotificationCenter& center)
    : keyboard_(taps), runLoop_(runLoop), center_(center), lastUsed_(runLoop.now()) {
    // No inactivity can be reported by this first beat: notificationDelay_ is still 0.
    heartbeat();
}

TBXKeyHandler::~TBXKeyHandler() {
    runLoop_.cancelPreviousPerformRequests(this, kHeartbeatSelector);
}

void TBXKeyHandler::observeChangesFor(KeyEventType type) {
    if (auto it = taps_.find(type); it != taps_.end()) {
        it->second->setEnabled(true);
        return;
    }
    // Modifier changes are only listened to; key taps may consume their events.
    const bool listenOnly = type == kFlagsChanged;
    auto tap =
        keyboard_.createTap(type, listenOnly, [this](const KeyEvent& e) { return handle(e); });
    if (tap) taps_.emplace(type, std::move(tap));
}

void TBXKeyHandler::ignoreChangesFor(KeyEventType type) {
    if (auto it = taps_.find(type); it != taps_.end()) it->second->setEnabled(false);
}

void TBXKeyHandler::watchEveryKey(bool watch) {
    // A refused tap leaves anyKeyTap_ null, so the next call with `watch` set tries again.
    if (!anyKeyTap_ && watch)
        anyKeyTap_ = keyboard_.createTap(kKeyDown, true, [this](const KeyEvent& e) {
            if (!e.isRepeat) center_.post(kAnyKeyNotification);
            return false;
        });
    if (anyKeyTap_) anyKeyTap_->setEnabled(watch);
}

bool TBXKeyHandler::takeWholeKeyboard(bool take) {
    // Set before the hold is requested, so that a key arriving as it begins is already consumed;
    // taken back when the hold is refused.
    everyKey_ = take;
    const bool held = keyboard_.holdWholeKeyboard(take);
    if (take && !held) everyKey_ = false;
    return held;
}

bool TBXKeyHandler::isObserving(KeyEventType type) const {
    auto it = taps_.find(type);
    return it != taps_.end() && it->second->isEnabled();
}

bool TBXKeyHandler::handle(const KeyEvent& event) {
    switch (event.type) {
        case kKeyDown:
            if (!listed(downKeys_, event.keyCode)) {
                // Reached only by keys outside downKeys_. With an empty list every key counts as a
                // command, and kOtherKeyNotification is never posted.
                if (!everyKey_) return false;
                center_.post({kOtherKeyNotification,
                              {},
                              KeyNotice{event.keyCode, event.isRepeat, event.flags}});
                return true;
            }
            center_.post({kKeyPressedNotification,
                          {},
                          KeyNotice{event.keyCode, event.isRepeat, event.flags}});
            return true;
        case kKeyUp:
            if (!listed(upKeys_, event.keyCode)) return false;
            center_.post({kKeyReleasedNotification, {}, KeyNotice{event.keyCode, false, 0}});
            return true;
        case kFlagsChanged:
            // Key code -1 marks a notice that names no key. The event is passed on, so
            // applications still see the modifiers.
            center_.post(
                {kModifiersChangedNotification, {}, KeyNotice{-1, false, event.flags, event.time}});
            return false;
    }
    return false;
}

void TBXKeyHandler::heartbeat() {
    center_.post(kHeartbeatNotification);
    const double now = runLoop_.now();
    // A delay of 0 switches the notice off. Inactivity is tested only on a beat: with beats every
    // 300 seconds and a delay of 1000, the notice comes at 1200. Resetting lastUsed_ makes it wait
    // out the delay again instead of repeating on every beat.
    if (notificationDelay_ != 0 && now - lastUsed_ > notificationDelay_) {
        lastUsed_ = now;
        center_.post(kInactiveNotification);
    }
    scheduleHeartbeat();
}

void TBXKeyHandler::setHeartbeatInterval(double seconds) {
    heartbeatInterval_ = seconds;
    // Without this the old chain would keep beating beside the new one. The next beat comes a full
    // new interval from now.
    runLoop_.cancelPreviousPerformRequests(this, kHeartbeatSelector);
    scheduleHeartbeat();
}

void TBXKeyHandler::scheduleHeartbeat() {
    runLoop_.performAfterDelay(this, kHeartbeatSelector, heartbeatInterval_,
                               [this] { heartbeat(); });
}

std::string TBXKeyHandler::glyphsForModifiers(std::uint64_t carbonMask) {
    // Only the low 32 bits count; higher ones are dropped.
    return modifierGlyphs(static_cast<std::uint32_t>(carbonMask & 0xFFFFFFFF));
}

}  // namespace kivrel
