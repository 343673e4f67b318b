/*
 * Translates key codes to characters with the keymap of the core keyboard, read through xkbcommon.
 * The constructor loads the keymap once; after that, XKB events passed to follow either reload it
 * or switch the layout group. Those events come from a handler registered here or from an owner
 * that calls follow itself, as X11Keyboard does.
 */
#include "x11/X11KeyboardLayout.h"

#include <xkbcommon/xkbcommon-x11.h>

// The XCB header uses this C++ keyword as an identifier, so it is renamed while the header is
// read.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace kivrel {

X11KeyboardLayout::X11KeyboardLayout(XcbConnection& connection, bool listen) : x_(connection) {
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    deviceID_ = xkb_x11_get_core_keyboard_device_id(x_.get());
    loadKeymap();
    // Without listen, the owner must select the XKB events and pass them to follow.
    if (!listen || x_.xkbEventBase() == 0) return;
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS;
    // Only a change of layout group matters for names, not the modifiers.
    const std::uint16_t groupParts = XCB_XKB_STATE_PART_GROUP_BASE |
                                     XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = groupParts;
    details.stateDetails = groupParts;
    x_.check(xcb_xkb_select_events_aux_checked(x_.get(), XCB_XKB_ID_USE_CORE_KBD, events, 0, 0,
                                               mapParts, mapParts, &details),
             "following the keyboard layout");
    x_.addEventHandler([this](const xcb_generic_event_t* e) { follow(e); });
}

X11KeyboardLayout::~X11KeyboardLayout() {
    if (context_) xkb_context_unref(context_);
}

void X11KeyboardLayout::loadKeymap() {
    // xkbcommon reports a failed device lookup as -1.
    if (!context_ || deviceID_ < 0) return;
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context_, x_.get(), deviceID_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // On failure the layout set earlier, if there is one, stays in use.
    if (!keymap) {
        x_.log("       cannot read the keyboard map");
        return;
    }
    layout_.setKeymap(keymap);
    xkb_keymap_unref(keymap);
}

std::optional<char16_t> X11KeyboardLayout::characterForKeyCode(std::uint16_t keyCode) {
    return layout_.characterForKeyCode(keyCode);
}

void X11KeyboardLayout::follow(const xcb_generic_event_t* event) {
    // All XKB events share one response type; the mask drops the bit that marks events sent by
    // another client.
    if (x_.xkbEventBase() == 0 || (event->response_type & 0x7F) != x_.xkbEventBase()) return;
    switch (reinterpret_cast<const std::uint8_t*>(event)[1]) {  // XKB's own event type
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY:
            loadKeymap();
            break;
        case XCB_XKB_STATE_NOTIFY:
            // A group switch keeps the keymap and only selects another layout in it, so nothing is
            // fetched from the server.
            layout_.setLayoutIndex(
                reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event)->group);
            break;
        default:
            break;
    }
}

}  // namespace kivrel
