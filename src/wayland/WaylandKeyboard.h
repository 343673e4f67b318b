#pragma once

#include <cstdint>
#include <functional>

#include "platform/KeyboardTaps.h"
#include "wayland/WaylandConnection.h"

struct wl_keyboard;
struct wl_surface;
struct wl_array;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace kivrel {

/// The seat's keyboard on the agent's own Wayland connection: what reaches the overlay's
/// surfaces while one of them holds the keyboard. The compositor's keymap (xkbcommon)
/// tells which keys are modifiers and which modifiers are held. It hands on:
///   - `key`: a key that is no modifier, pressed or let go, as a virtual key code with
///     the modifiers held and the event's time;
///   - `modifiers`: the activation-relevant modifiers held now (event flags), whenever
///     the compositor says they changed (also at once after the keyboard came);
///   - `focus`: the keyboard came to the overlay (true) or left it (false). The seat's
///     last keyboard going away (a virtual keyboard that ends) also takes the keyboard
///     from the overlay, but nothing else has it then: that is no leaving. Which of the
///     two it was is known once the compositor's events of the moment are handled, so a
///     leaving is handed on from `settle`.
class WaylandKeyboard {
public:
    struct Handlers {
        std::function<void(const KeyEvent&)> key;
        std::function<void(std::uint32_t flags)> modifiers;
        std::function<void(bool entered)> focus;
    };

    explicit WaylandKeyboard(WaylandConnection& connection);
    ~WaylandKeyboard();
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    /// Whether one of the agent's surfaces has the keyboard now.
    bool entered() const { return entered_; }
    /// The modifiers held, as event flags.
    std::uint32_t flags() const;
    /// The events read so far are handled: a leaving is handed on unless the keyboard
    /// went away with it.
    void settle();

private:
    void seatChanged(std::uint32_t capabilities);
    static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                       std::uint32_t size);
    static void enter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*);
    static void leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*);
    static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t time, std::uint32_t key,
                    std::uint32_t state);
    static void modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                          std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
    bool isModifierKey(std::uint32_t evdev) const;
    /// The key's place on the keyboard (evdev code) as the settings name places: its own
    /// where the compositor's keymap is a named layout (a German keyboard's under key is
    /// the one right of the full stop, whatever it types) or types there what the default
    /// layout types; where the keymap is made up (a virtual keyboard's, which puts any
    /// symbol on any code and names no layout), the place of the key that types the same
    /// symbol under the default layout.
    std::uint32_t placeOf(std::uint32_t evdev) const;

    WaylandConnection& connection_;
    ObserverList<std::uint32_t>::Token seatWatch_ = 0;
    wl_keyboard* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    xkb_keymap* defaultKeymap_ = nullptr;  // the default layout's
    bool madeUp_ = false;                  // the compositor's keymap names no layout
    Handlers handlers_;
    bool entered_ = false;
    bool leaving_ = false;
    bool keyboardWent_ = false;
};

}  // namespace kivrel
