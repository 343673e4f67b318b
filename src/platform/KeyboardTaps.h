#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace kivrel {

/// Keyboard event types, as the taps know them.
enum KeyEventType : std::uint32_t { kKeyDown = 10, kKeyUp = 11, kFlagsChanged = 12 };

/// One keyboard event of the session.
struct KeyEvent {
    KeyEventType type = kKeyDown;
    std::uint16_t keyCode = 0;
    /// Modifier flags in event-flag bits (Shift 0x20000, Control 0x40000, ...).
    std::uint32_t flags = 0;
    /// An automatic repeat of a held key.
    bool isRepeat = false;
    /// When it happened, in seconds on the platform's event clock (only differences
    /// count); negative when the platform does not say.
    double time = -1;
};

/// The event clock counts milliseconds in 32 bits, as X and Wayland servers do: it wraps
/// every 2^32 ms (49.7 days), so only differences modulo this many seconds count.
inline constexpr double kEventClockWrap = 4294967.296;

/// A session-wide tap for one event type. Destroying it removes it.
class EventTap {
public:
    virtual ~EventTap() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

/// The session's keyboard, as seen by taps.
class KeyboardTaps {
public:
    /// Answers true to consume the event (no application receives it). Listen-only taps'
    /// answers are ignored.
    using Callback = std::function<bool(const KeyEvent&)>;

    virtual ~KeyboardTaps() = default;

    /// Creates an enabled tap for one event type; nothing when the platform refuses.
    virtual std::unique_ptr<EventTap> createTap(KeyEventType type, bool listenOnly,
                                                Callback callback) = 0;

    /// Posts a synthetic key event, delivered as if typed.
    virtual void postKeyEvent(std::uint16_t keyCode, bool keyDown) = 0;

    /// While held, every key goes to the enabled key-down tap, with or without modifiers,
    /// and to no application; listen-only key taps may then see nothing. Answers whether
    /// the keyboard is held as asked (false: the platform cannot take it).
    virtual bool holdWholeKeyboard(bool hold) { return !hold; }
};

}  // namespace kivrel
