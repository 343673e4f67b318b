#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agent/KeyNotice.h"
#include "base/NotificationCenter.h"
#include "platform/KeyboardTaps.h"
#include "platform/RunLoop.h"

namespace kivrel {

// In-process notifications of the key handler; each carries a `KeyNotice`.
inline constexpr char kKeyPressedNotification[] = "TBXKeyPressed";
inline constexpr char kKeyReleasedNotification[] = "TBXKeyReleased";
inline constexpr char kModifiersChangedNotification[] = "TBXModifiersChanged";
inline constexpr char kHeartbeatNotification[] = "TBXHeartbeat";
inline constexpr char kInactiveNotification[] = "TBX program is inactive";
/// Any key pressed in the session (not a modifier), whoever gets it.
inline constexpr char kAnyKeyNotification[] = "TBXAnyKeyPressed";
/// A key that is no command, taken while the handler holds the whole keyboard.
inline constexpr char kOtherKeyNotification[] = "TBXOtherKeyPressed";

/// The agent's keyboard input: one session-wide tap per observed event type, each
/// event turned into an in-process notification. While the key-down tap is enabled,
/// the key codes in `downKeys` are consumed (no application receives them) and only
/// reported. A heartbeat every 300 seconds reports long inactivity.
class TBXKeyHandler {
public:
    using KeyList = std::shared_ptr<std::vector<std::int32_t>>;

    static constexpr double kHeartbeatInterval = 300.0;

    /// Creation runs the first heartbeat, which keeps itself going.
    TBXKeyHandler(KeyboardTaps& taps, RunLoop& runLoop, NotificationCenter& center);
    ~TBXKeyHandler();
    TBXKeyHandler(const TBXKeyHandler&) = delete;
    TBXKeyHandler& operator=(const TBXKeyHandler&) = delete;

    /// Makes sure a tap for the event type exists and is enabled. A tap the platform
    /// refuses is not kept, so that a later call tries again.
    void observeChangesFor(KeyEventType type);
    /// Disables the tap for the event type, if there is one.
    void ignoreChangesFor(KeyEventType type);
    /// While `watch`, listens (only) to every key press of the session:
    /// "TBXAnyKeyPressed". Off, the session's typing costs the agent nothing.
    void watchEveryKey(bool watch);
    /// Takes every key while `take`: keys that are no command are consumed too and
    /// reported as "TBXOtherKeyPressed". Answers whether the keyboard is held as asked.
    bool takeWholeKeyboard(bool take);
    bool takesWholeKeyboard() const { return everyKey_; }
    /// One heartbeat; schedules the next.
    void heartbeat();

    static std::string glyphsForModifiers(std::uint64_t carbonMask);

    double lastUsed() const { return lastUsed_; }
    void setLastUsed(double t) { lastUsed_ = t; }
    double notificationDelay() const { return notificationDelay_; }
    void setNotificationDelay(double seconds) { notificationDelay_ = seconds; }
    /// Beats every `seconds` from now on (300 unless changed).
    void setHeartbeatInterval(double seconds);
    const KeyList& downKeys() const { return downKeys_; }
    void setDownKeys(KeyList keys) { downKeys_ = std::move(keys); }
    const KeyList& upKeys() const { return upKeys_; }
    void setUpKeys(KeyList keys) { upKeys_ = std::move(keys); }
    /// Whether a tap for the type exists and is enabled.
    bool isObserving(KeyEventType type) const;
    bool hasTap(KeyEventType type) const { return taps_.count(type) != 0; }

private:
    bool handle(const KeyEvent& event);
    void scheduleHeartbeat();

    KeyboardTaps& keyboard_;
    RunLoop& runLoop_;
    NotificationCenter& center_;
    double lastUsed_;
    double notificationDelay_ = 0;
    double heartbeatInterval_ = kHeartbeatInterval;
    std::unique_ptr<EventTap> anyKeyTap_;
    bool everyKey_ = false;
    KeyList downKeys_ = std::make_shared<std::vector<std::int32_t>>();
    KeyList upKeys_ = std::make_shared<std::vector<std::int32_t>>();
    std::map<KeyEventType, std::unique_ptr<EventTap>> taps_;
};

}  // namespace kivrel
