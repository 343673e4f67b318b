/*
 * Merges bound chords, window keys and focus changes into one stream of events for the taps. The
 * shared record of held modifiers is what every delivered key carries, and each change to it is
 * announced as an event of its own.
 */
#include "linux/WindowFocusKeys.h"

namespace kivrel {

void WindowFocusKeys::chord(std::uint16_t keyCode, std::uint32_t flags, double time) {
    // The taps must learn the modifiers before the key. They stay held after the chord, until a
    // later call changes them.
    if (flags != flags_) changeFlags(flags, time);
    KeyEvent key;
    key.keyCode = keyCode;
    key.flags = flags;
    key.time = time;
    taps_.deliver(key);
    key.type = kKeyUp;
    taps_.deliver(key);
}

void WindowFocusKeys::windowKey(const KeyEvent& event, bool isModifierKey,
                                std::uint32_t modifierFlag) {
    if (isModifierKey) {
        if (event.type == kKeyDown && !event.isRepeat)
            changeFlags(flags_ | modifierFlag, event.time);
        if (event.type == kKeyUp) changeFlags(flags_ & ~modifierFlag, event.time);
        return;
    }
    KeyEvent key = event;
    // The tracked modifiers replace the event's own flags.
    key.flags = flags_;
    taps_.deliver(key);
    // Keys of the session that no command takes: listen-only taps hear them.
    if (key.type == kKeyDown) taps_.deliver(key, true);
}

void WindowFocusKeys::windowFocus(bool focused, std::uint32_t flags) {
    const std::uint32_t held = focused ? flags : 0;
    if (held != flags_) changeFlags(held);
}

void WindowFocusKeys::changeFlags(std::uint32_t flags, double time) {
    // Stored before delivery, so a tap that asks for heldFlags() already gets the new state.
    flags_ = flags;
    KeyEvent event;
    event.type = kFlagsChanged;
    event.flags = flags;
    event.time = time;
    taps_.deliver(event);
}

}  // namespace kivrel
