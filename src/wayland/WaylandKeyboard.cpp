/*
 * Turns the seat's keyboard events into the agent's key, modifier and focus callbacks. A seat
 * watch creates or destroys the keyboard object, and its keymap event then builds the xkbcommon
 * state that modifier tracking and modifier-key detection rest on. Modifiers events update that
 * state and key events read it, so a key carries the modifiers last announced. Focus gained is
 * passed on at once, while focus lost waits in flags until settle, which has to run after the
 * batch of events is handled.
 */
#include "wayland/WaylandKeyboard.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

#include "base/ModifierMask.h"
#include "linux/EvdevKeyMap.h"

namespace kivrel {

namespace {

/// The modifiers the agent tells apart, by xkbcommon's names.
struct ModifierName {
    const char* name;
    std::uint32_t flag;
};
// Lock modifiers are absent, so Caps Lock adds no flag.
constexpr ModifierName kModifiers[] = {{XKB_MOD_NAME_SHIFT, kEventFlagShift},
                                       {XKB_MOD_NAME_CTRL, kEventFlagControl},
                                       {XKB_MOD_NAME_ALT, kEventFlagAlternate},
                                       {XKB_MOD_NAME_LOGO, kEventFlagCommand}};

}  // namespace

WaylandKeyboard::WaylandKeyboard(WaylandConnection& connection)
    : connection_(connection), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    if (context_)
        defaultKeymap_ = xkb_keymap_new_from_names(context_, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // Comes last because a seat already known calls seatChanged from inside watchSeat, and the
    // context must exist before a keymap arrives.
    seatWatch_ = connection_.watchSeat(
        [this](const std::uint32_t& capabilities) { seatChanged(capabilities); });
}

WaylandKeyboard::~WaylandKeyboard() {
    // Goes first, so that no capability change reaches an object being torn down. The xkbcommon
    // objects are reference counted: the unrefs below give up just the references held here.
    connection_.unwatchSeat(seatWatch_);
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (defaultKeymap_) xkb_keymap_unref(defaultKeymap_);
    if (context_) xkb_context_unref(context_);
}

void WaylandKeyboard::seatChanged(std::uint32_t capabilities) {
    const bool has = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    // A repeated announcement while the keyboard exists creates no second one. The listener is
    // static because libwayland keeps its address, not a copy.
    if (has && !keyboard_) {
        static const wl_keyboard_listener kListener{
            &WaylandKeyboard::keymap,    &WaylandKeyboard::enter,
            &WaylandKeyboard::leave,     &WaylandKeyboard::key,
            &WaylandKeyboard::modifiers, [](void*, wl_keyboard*, std::int32_t, std::int32_t) {}};
        keyboard_ = wl_seat_get_keyboard(connection_.seat());
        wl_keyboard_add_listener(keyboard_, &kListener, this);
    } else if (!has && keyboard_) {
        wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
        // Lets settle see that a leave in the same batch came with the keyboard's loss.
        keyboardWent_ = true;
    }
}

void WaylandKeyboard::keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                             std::uint32_t size) {
    auto& self = *static_cast<WaylandKeyboard*>(data);
    // The descriptor belongs to the receiver, so both paths close it; the mapping made below
    // outlives the close.
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !self.context_) {
        ::close(fd);
        return;
    }
    void* text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap =
        xkb_keymap_new_from_string(self.context_, static_cast<const char*>(text),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    ::munmap(text, size);
    // A keymap that does not compile leaves the previous keymap and state in use.
    if (!keymap) return;
    if (self.state_) xkb_state_unref(self.state_);
    if (self.keymap_) xkb_keymap_unref(self.keymap_);
    self.keymap_ = keymap;
    // A fresh state has no modifiers held until the next modifiers event fills it.
    self.state_ = xkb_state_new(keymap);
    // A layout of xkeyboard-config's names itself ("German"); a made-up keymap does not.
    const char* layout = xkb_keymap_layout_get_name(keymap, 0);
    self.madeUp_ = !layout || !*layout;
}

void WaylandKeyboard::enter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
    auto& self = *static_cast<WaylandKeyboard*>(data);
    // The modifiers held follow at once in their own event.
    self.entered_ = true;
    // A leave followed by an enter before settle, as when the keyboard moves between two surfaces,
    // gives focus(true) and no focus(false).
    self.leaving_ = false;
    if (self.handlers_.focus) self.handlers_.focus(true);
}

void WaylandKeyboard::leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    auto& self = *static_cast<WaylandKeyboard*>(data);
    self.entered_ = false;
    self.leaving_ = true;
}

void WaylandKeyboard::settle() {
    const bool left = leaving_ && !keyboardWent_ && !entered_;
    // Both flags are cleared whatever the result, so a lost keyboard cancels a leave of its own
    // batch and not a later one.
    leaving_ = keyboardWent_ = false;
    if (left && handlers_.focus) handlers_.focus(false);
}

namespace {

/// What a key types without modifiers in the first layout; 0 when nothing.
xkb_keysym_t plainSymbol(xkb_keymap* keymap, xkb_keycode_t code) {
    const xkb_keysym_t* symbols = nullptr;
    if (!keymap || xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &symbols) < 1) return 0;
    return symbols[0];
}

}  // namespace

std::uint32_t WaylandKeyboard::placeOf(std::uint32_t evdev) const {
    const xkb_keycode_t code = evdev + EvdevKeyMap::kXKeycodeOffset;
    const xkb_keysym_t symbol = plainSymbol(keymap_, code);
    if (!madeUp_ || !symbol || plainSymbol(defaultKeymap_, code) == symbol) return evdev;
    // The lowest keycode with the symbol wins. If a made-up keymap types a symbol on evdev code 2
    // and the default layout types it on 30, the result is 30.
    for (xkb_keycode_t other = xkb_keymap_min_keycode(defaultKeymap_);
         defaultKeymap_ && other <= xkb_keymap_max_keycode(defaultKeymap_); ++other)
        if (plainSymbol(defaultKeymap_, other) == symbol)
            return other - EvdevKeyMap::kXKeycodeOffset;
    return evdev;
}

bool WaylandKeyboard::isModifierKey(std::uint32_t evdev) const {
    if (!state_) return false;
    const xkb_keysym_t symbol =
        xkb_state_key_get_one_sym(state_, evdev + EvdevKeyMap::kXKeycodeOffset);
    // The keysym range runs from Shift through Control, Caps Lock, Meta, Alt and Super to Hyper;
    // the level shifts lie outside it. Num Lock is in neither, so it counts as an ordinary key.
    return (symbol >= XKB_KEY_Shift_L && symbol <= XKB_KEY_Hyper_R) ||
           symbol == XKB_KEY_ISO_Level3_Shift || symbol == XKB_KEY_ISO_Level5_Shift;
}

void WaylandKeyboard::key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t time,
                          std::uint32_t key, std::uint32_t state) {
    auto& self = *static_cast<WaylandKeyboard*>(data);
    // Modifier keys are told by the modifiers event that follows them.
    if (self.isModifierKey(key) || !self.handlers_.key) return;
    const auto code =
        EvdevKeyMap::virtualKeyForXKeycode(self.placeOf(key) + EvdevKeyMap::kXKeycodeOffset);
    // A key without a virtual key code is dropped.
    if (!code) return;
    KeyEvent event;
    event.type = state == WL_KEYBOARD_KEY_STATE_PRESSED ? kKeyDown : kKeyUp;
    event.keyCode = *code;
    event.flags = self.flags();
    // Milliseconds become seconds: 2500 gives 2.5.
    event.time = time / 1000.0;
    self.handlers_.key(event);
}

void WaylandKeyboard::modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                                std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    auto& self = *static_cast<WaylandKeyboard*>(data);
    if (!self.state_) return;
    // The masks replace the state's modifiers as a whole, so key events need not be fed into it.
    // The group goes in as the locked layout, with the other two layout parts 0.
    xkb_state_update_mask(self.state_, depressed, latched, locked, 0, 0, group);
    if (self.handlers_.modifiers) self.handlers_.modifiers(self.flags());
}

std::uint32_t WaylandKeyboard::flags() const {
    if (!state_) return 0;
    std::uint32_t flags = 0;
    // The mask leaves locked modifiers out. The call returns -1 for a modifier the keymap lacks,
    // hence the test for above 0.
    for (const ModifierName& m : kModifiers)
        if (xkb_state_mod_name_is_active(state_, m.name,
                                         static_cast<xkb_state_component>(XKB_STATE_MODS_DEPRESSED |
                                                                          XKB_STATE_MODS_LATCHED)) >
            0)
            flags |= m.flag;
    return flags;
}

}  // namespace kivrel
