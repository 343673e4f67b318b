#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/KeyTapList.h"
#include "platform/KeyboardLayout.h"
#include "platform/KeyboardTaps.h"
#include "x11/X11KeyboardLayout.h"
#include "x11/XcbConnection.h"

namespace kivrel {

/// The keyboard of an X11 session.
///
/// Modifier changes are only listened to: every press and release of a modifier key
/// (raw key events of the X Input extension, which come whoever else grabs the
/// keyboard) reports the modifiers held after it, even when they did not change (a
/// second Control key); XKB state notifications report the changes that come without
/// a key, and all changes while the agent holds the keyboard itself. Key presses reach the agent
/// through passive grabs of the command keys with the modifiers held when the key-down tap is
/// enabled (with the Caps Lock and Num Lock variants), released again when it is disabled. Window
/// managers often own the same chords; when a grab is refused the tap takes the whole
/// keyboard (an active grab) for as long as it is enabled; when another client already
/// holds the whole keyboard (a window manager's grab of a modifier key, active while the
/// key is down), the command keys are taken from the raw key events. Automatic repeats are told
/// apart with XKB's detectable auto-repeat. Key names follow the live keymap.
class X11Keyboard : public KeyboardTaps, public KeyboardLayout {
public:
    explicit X11Keyboard(XcbConnection& connection);
    ~X11Keyboard() override;

    std::unique_ptr<EventTap> createTap(KeyEventType type, bool listenOnly,
                                        Callback callback) override;
    void postKeyEvent(std::uint16_t keyCode, bool keyDown) override;
    /// Takes the keyboard actively while the key-down tap is enabled (at once when it
    /// is); gives it back when released or when the tap is disabled.
    bool holdWholeKeyboard(bool hold) override;
    std::optional<char16_t> characterForKeyCode(std::uint16_t keyCode) override;

    /// The keys a key-down tap grabs while enabled (virtual key codes). The list is
    /// shared with its owner, who may change it at any time: `refreshGrabs` follows it.
    void setGrabbedKeys(std::shared_ptr<const std::vector<std::int32_t>> keys) {
        grabbedKeys_ = std::move(keys);
    }
    /// Grabs the keys of the list again when it changed while the key-down tap is
    /// enabled, so that a key assigned during a selection works at once. Cheap when
    /// nothing changed; called whenever the event loop is about to sleep.
    void refreshGrabs();
    /// While false (a modal alert runs), key events are not handed to the taps.
    void setServiced(std::function<bool()> serviced) {
        taps_.gate().setServiced(std::move(serviced));
    }
    /// The modifiers held now, as event flags.
    std::uint32_t heldFlags() const { return flags_; }
    /// Whether the key-down tap holds the whole keyboard because a grab was refused.
    bool usesActiveGrab() const { return activeGrab_; }

    /// Event flags of an X modifier state.
    static std::uint32_t flagsOfModifierState(std::uint16_t state);

private:
    void handle(const xcb_generic_event_t* event);
    void handleXkb(const xcb_generic_event_t* event);
    void handleRawKey(const xcb_generic_event_t* event);
    void selectRawKeys();
    void loadModifierKeys();
    bool grabKeys();
    void releaseKeys();
    void markKeysDown();
    bool keyboardHeldElsewhere();
    bool isGrabbedCommand(std::uint8_t keycode) const;
    void keyEvent(std::uint8_t keycode, bool pressed, std::uint32_t flags);
    void postFlags(std::uint16_t modifierState);
    /// Hands an event to the taps: key events of the keys the agent gets (grabbed or
    /// taken from raw events for it) to the taps that may consume, every key press of
    /// the session (raw) to the listen-only key taps.
    void deliver(const KeyEvent& event, bool toListeners = false);

    XcbConnection& x_;
    X11KeyboardLayout layout_;
    /// A key-down tap that takes keys grabs them while enabled.
    KeyTapList taps_{[this](bool enabled) {
        if (enabled)
            grabKeys();
        else
            releaseKeys();
    }};
    std::shared_ptr<const std::vector<std::int32_t>> grabbedKeys_;
    std::vector<std::int32_t> grabbedFor_;                       // the list the grabs were made for
    std::vector<std::pair<std::uint8_t, std::uint16_t>> grabs_;  // keycode, modifiers
    bool activeGrab_ = false;
    /// The whole keyboard is asked for while the key-down tap is enabled.
    bool wholeKeyboard_ = false;
    /// Another client held the whole keyboard when the grabs began: the command keys
    /// are taken from the raw key events, which come whoever holds it.
    bool commandsFromRawKeys_ = false;
    bool grabbing_ = false;
    /// Keys seen pressed and not yet released while the agent held them. A release
    /// that happens while nothing is grabbed goes to another client, so the set is
    /// forgotten whenever the grabs end and taken from the server when they begin.
    std::set<std::uint8_t> held_;
    std::bitset<256> modifierKeys_;  // X keycodes of Shift, Lock, Control, Alt and Super keys
    std::uint8_t xinputOpcode_ = 0;  // 0: no raw key events
    /// The request number of the last state asked for: notifications sent before it
    /// answered are older than what it told. (While the agent itself grabs the
    /// keyboard, the server sends it no raw events; the notifications tell then.)
    std::uint32_t stateSequence_ = 0;
    bool stateAsked_ = false;
    /// The grabs of a selection given back while a modal panel runs.
    bool suspended_ = false;
    std::uint32_t flags_ = 0;
    std::uint16_t modifierState_ = 0;
};

}  // namespace kivrel
