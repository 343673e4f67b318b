#include "x11/X11Keyboard.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>

#include "base/ModifierMask.h"
#include "linux/EvdevKeyMap.h"

namespace kivrel {

namespace {

constexpr std::uint16_t kShift = XCB_MOD_MASK_SHIFT, kLock = XCB_MOD_MASK_LOCK,
                        kControl = XCB_MOD_MASK_CONTROL, kAlt = XCB_MOD_MASK_1,
                        kNumLock = XCB_MOD_MASK_2, kSuper = XCB_MOD_MASK_4;

struct ModifierFlag {
    std::uint16_t xMask;
    std::uint32_t flag;
};
// X modifiers and the event flags they stand for; Num Lock is ignored.
// clang-format off
constexpr ModifierFlag kModifierFlags[] = {
    {kLock, kEventFlagAlphaShift}, {kShift, kEventFlagShift}, {kControl, kEventFlagControl},
    {kAlt, kEventFlagAlternate}, {kSuper, kEventFlagCommand},
};
// clang-format on

// X modifiers of the rows of the server's modifier map, in the map's order.
// clang-format off
constexpr std::uint16_t kModifierMapRows[] = {
    kShift, kLock, kControl, kAlt, kNumLock, XCB_MOD_MASK_3, kSuper, XCB_MOD_MASK_5,
};
// clang-format on

}  // namespace

X11Keyboard::X11Keyboard(XcbConnection& connection) : x_(connection), layout_(connection, false) {
    // Repeats of a held key come as presses without releases in between.
    xcb_discard_reply(
        x_.get(), xcb_xkb_per_client_flags(x_.get(), XCB_XKB_ID_USE_CORE_KBD,
                                           XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                           XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0)
                      .sequence);
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const std::uint16_t mapParts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    const std::uint16_t stateParts =
        XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
        XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
        XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = stateParts;
    details.stateDetails = stateParts;
    x_.check(xcb_xkb_select_events_aux_checked(x_.get(), XCB_XKB_ID_USE_CORE_KBD, events, 0, 0,
                                               mapParts, mapParts, &details),
             "selecting keyboard events");
    loadModifierKeys();
    selectRawKeys();

    // The modifiers held right now.
    XcbReply<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(
        x_.get(), xcb_xkb_get_state(x_.get(), XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (state) {
        modifierState_ = state->mods;
        flags_ = flagsOfModifierState(state->mods);
    }
    x_.addEventHandler([this](const xcb_generic_event_t* e) { handle(e); });
}

X11Keyboard::~X11Keyboard() {
    releaseKeys();
}

void X11Keyboard::loadModifierKeys() {
    XcbReply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(x_.get(), xcb_get_modifier_mapping(x_.get()), nullptr));
    if (!map) return;
    modifierKeys_.reset();
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(map.get());
    const int perRow = map->keycodes_per_modifier;
    for (int row = 0; row < 8; ++row) {
        if (!(flagsOfModifierState(kModifierMapRows[row])))
            continue;  // Num Lock and the others count not
        for (int i = 0; i < perRow; ++i)
            if (keys[row * perRow + i] != 0) modifierKeys_.set(keys[row * perRow + i]);
    }
}

void X11Keyboard::selectRawKeys() {
    // From version 2.1 on, raw events reach the root window whoever grabs the keyboard.
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(x_.get(), &xcb_input_id);
    if (!xinput || !xinput->present) return;
    XcbReply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
        x_.get(), xcb_input_xi_query_version(x_.get(), 2, 1), nullptr));
    if (!version || version->major_version < 2 ||
        (version->major_version == 2 && version->minor_version < 1)) {
        x_.log(
            "       the X Input extension is older than 2.1; modifier keys are seen by their "
            "changes only");
        return;
    }
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    if (x_.check(xcb_input_xi_select_events_checked(x_.get(), x_.root(), 1, &mask.head),
                 "listening to raw key events"))
        xinputOpcode_ = xinput->major_opcode;
}

std::uint32_t X11Keyboard::flagsOfModifierState(std::uint16_t state) {
    std::uint32_t flags = 0;
    for (const ModifierFlag& m : kModifierFlags)
        if (state & m.xMask) flags |= m.flag;
    return flags;
}

std::unique_ptr<EventTap> X11Keyboard::createTap(KeyEventType type, bool listenOnly,
                                                 Callback callback) {
    return taps_.create(type, listenOnly, std::move(callback));
}

bool X11Keyboard::grabKeys() {
    releaseKeys();
    grabbing_ = true;
    grabbedFor_ = grabbedKeys_ ? *grabbedKeys_ : std::vector<std::int32_t>{};
    const std::uint16_t held = modifierState_ & (kShift | kControl | kAlt | kSuper);
    bool refused = wholeKeyboard_;  // asked for: taken below as if a chord were refused
    // All grabs are sent before any answer is read: one round trip for all of them,
    // not one per grab (a selection starts with them).
    struct Asked {
        xcb_void_cookie_t cookie;
        std::uint8_t keycode;
        std::uint16_t mods;
    };
    std::vector<Asked> asked;
    for (std::int32_t code : wholeKeyboard_ ? std::vector<std::int32_t>{} : grabbedFor_) {
        auto keycode = code >= 0
                           ? EvdevKeyMap::xKeycodeForVirtualKey(static_cast<std::uint16_t>(code))
                           : std::nullopt;
        if (!keycode || *keycode > 255) continue;
        for (std::uint16_t extra :
             {std::uint16_t{0}, kLock, kNumLock, static_cast<std::uint16_t>(kLock | kNumLock)}) {
            const auto mods = static_cast<std::uint16_t>(held | extra);
            const auto key = static_cast<std::uint8_t>(*keycode);
            asked.push_back({xcb_grab_key_checked(x_.get(), 1, x_.root(), mods, key,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                             key, mods});
        }
    }
    for (const Asked& a : asked) {
        if (x_.errorOf(a.cookie) == 0)
            grabs_.emplace_back(a.keycode, a.mods);
        else
            refused = true;
    }
    if (refused) {
        // Another client (the window manager, usually) owns one of the chords: take the
        // whole keyboard while the tap is enabled, so that the command keys still come.
        if (!wholeKeyboard_)
            x_.log("       a key grab was refused; taking the keyboard for the selection");
        for (const auto& [key, mods] : grabs_) xcb_ungrab_key(x_.get(), key, x_.root(), mods);
        grabs_.clear();
        XcbReply<xcb_grab_keyboard_reply_t> grab(
            xcb_grab_keyboard_reply(x_.get(),
                                    xcb_grab_keyboard(x_.get(), 1, x_.root(), XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr));
        activeGrab_ = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
        if (!activeGrab_ && wholeKeyboard_) {
            // Another client holds it (an open menu, a drag, a screen locker): what was
            // asked for is not held, so the command keys alone are taken, as before it
            // was asked. Kept, the request would take the whole keyboard at every later
            // selection and swallow the session's other shortcuts.
            x_.log(
                "       the whole keyboard could not be taken; the command keys alone are grabbed");
            wholeKeyboard_ = false;
            grabKeys();
            return false;  // not what was asked for
        }
        if (!activeGrab_) x_.log("       the keyboard could not be taken either");
    } else if (xinputOpcode_ != 0 && keyboardHeldElsewhere()) {
        x_.log(
            "       another client holds the keyboard; the command keys come from raw key events");
        commandsFromRawKeys_ = true;
    }
    markKeysDown();
    x_.flush();
    return !refused || activeGrab_;
}

bool X11Keyboard::keyboardHeldElsewhere() {
    // A window manager that grabs a modifier key itself (icewm grabs Super for its menu)
    // holds the whole keyboard while that key is down, and no grab of ours fires. Asking
    // for the keyboard tells: refused as already grabbed, or given (and given back).
    XcbReply<xcb_grab_keyboard_reply_t> probe(
        xcb_grab_keyboard_reply(x_.get(),
                                xcb_grab_keyboard(x_.get(), 1, x_.root(), XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr));
    if (!probe) return false;
    if (probe->status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_keyboard(x_.get(), XCB_CURRENT_TIME);
    return probe->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

bool X11Keyboard::isGrabbedCommand(std::uint8_t keycode) const {
    auto code = EvdevKeyMap::virtualKeyForXKeycode(keycode);
    return code && std::find(grabbedFor_.begin(), grabbedFor_.end(), *code) != grabbedFor_.end();
}

void X11Keyboard::markKeysDown() {
    // A key that is down when the grabs begin was pressed before: its next presses
    // are repeats.
    held_.clear();
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(x_.get(), xcb_query_keymap(x_.get()), nullptr));
    if (!keymap) return;
    for (int keycode = 8; keycode < 256; ++keycode)
        if (keymap->keys[keycode / 8] & (1u << (keycode % 8)))
            held_.insert(static_cast<std::uint8_t>(keycode));
}

void X11Keyboard::releaseKeys() {
    suspended_ = false;
    for (const auto& [key, mods] : grabs_) xcb_ungrab_key(x_.get(), key, x_.root(), mods);
    grabs_.clear();
    if (activeGrab_) xcb_ungrab_keyboard(x_.get(), XCB_CURRENT_TIME);
    activeGrab_ = false;
    commandsFromRawKeys_ = false;
    grabbing_ = false;
    // The releases of keys held now go to other clients.
    held_.clear();
    x_.flush();
}

void X11Keyboard::refreshGrabs() {
    // Modifier changes were held back while a modal panel ran: the taps learn the
    // modifiers held now, or the first tap after it is read against stale ones.
    if (taps_.gate().modifiersOwed()) deliver({kFlagsChanged, 0, flags_, false});
    // While an alert or a save panel runs, the keyboard is the panel's: the grabs of a
    // selection that is up wait until it is answered.
    const bool modal = !taps_.gate().serviced();
    if (grabbing_ && modal && !suspended_) {
        releaseKeys();
        grabbing_ = true;
        suspended_ = true;
        return;
    }
    if (suspended_) {
        if (modal) return;
        suspended_ = false;
        if (grabbing_) grabKeys();
        return;
    }
    if (!grabbing_ || !grabbedKeys_ || *grabbedKeys_ == grabbedFor_) return;
    if (activeGrab_) {
        grabbedFor_ = *grabbedKeys_;  // the whole keyboard is taken anyway
        return;
    }
    const std::set<std::uint8_t> held = held_;
    grabKeys();
    held_.insert(held.begin(), held.end());
}

bool X11Keyboard::holdWholeKeyboard(bool hold) {
    if (hold == wholeKeyboard_) return !hold || !grabbing_ || activeGrab_;
    wholeKeyboard_ = hold;
    if (grabbing_ && !suspended_) {
        const std::set<std::uint8_t> held = held_;
        grabKeys();
        held_.insert(held.begin(), held.end());
    }
    return !hold || !grabbing_ || activeGrab_;
}

void X11Keyboard::postKeyEvent(std::uint16_t keyCode, bool keyDown) {
    auto keycode = EvdevKeyMap::xKeycodeForVirtualKey(keyCode);
    if (!keycode || *keycode > 255) return;
    x_.check(xcb_test_fake_input_checked(x_.get(), keyDown ? XCB_KEY_PRESS : XCB_KEY_RELEASE,
                                         static_cast<std::uint8_t>(*keycode), XCB_CURRENT_TIME,
                                         XCB_NONE, 0, 0, 0),
             "sending a key");
}

std::optional<char16_t> X11Keyboard::characterForKeyCode(std::uint16_t keyCode) {
    return layout_.characterForKeyCode(keyCode);
}

void X11Keyboard::deliver(const KeyEvent& event, bool toListeners) {
    taps_.deliver(event, toListeners);
}

void X11Keyboard::handle(const xcb_generic_event_t* event) {
    const std::uint8_t type = event->response_type & 0x7F;
    if (x_.xkbEventBase() != 0 && type == x_.xkbEventBase()) {
        handleXkb(event);
        return;
    }
    if (type == XCB_GE_GENERIC && xinputOpcode_ != 0 &&
        reinterpret_cast<const xcb_ge_generic_event_t*>(event)->extension == xinputOpcode_) {
        handleRawKey(event);
        return;
    }
    if (type == XCB_MAPPING_NOTIFY) {
        loadModifierKeys();
        return;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    keyEvent(key->detail, type == XCB_KEY_PRESS, flagsOfModifierState(key->state));
}

void X11Keyboard::keyEvent(std::uint8_t keycode, bool pressed, std::uint32_t flags) {
    auto code = EvdevKeyMap::virtualKeyForXKeycode(keycode);
    if (!pressed) {
        held_.erase(keycode);
        if (code && !modifierKeys_.test(keycode)) deliver({kKeyUp, *code, flags, false});
        return;
    }
    const bool repeat = !held_.insert(keycode).second;
    // Modifier keys (seen while the whole keyboard is held) report themselves as changes.
    if (code && !modifierKeys_.test(keycode)) deliver({kKeyDown, *code, flags, repeat});
}

void X11Keyboard::handleRawKey(const xcb_generic_event_t* event) {
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
    if (raw->event_type != XCB_INPUT_RAW_KEY_PRESS && raw->event_type != XCB_INPUT_RAW_KEY_RELEASE)
        return;
    x_.noteServerTime(raw->time);
    const auto keycode = static_cast<std::uint8_t>(raw->detail);
    const bool pressed = raw->event_type == XCB_INPUT_RAW_KEY_PRESS;
    const bool listened = taps_.listensToKeys();
    if (pressed && listened && !modifierKeys_.test(keycode))
        if (auto code = EvdevKeyMap::virtualKeyForXKeycode(keycode))
            deliver({kKeyDown, *code, flags_, false}, true);
    if (commandsFromRawKeys_ && isGrabbedCommand(keycode)) {
        keyEvent(keycode, pressed, flags_);
        return;
    }
    if (!pressed) held_.erase(keycode);
    if (!modifierKeys_.test(keycode)) return;
    // The server has applied the key to its state before it answers this request.
    const xcb_xkb_get_state_cookie_t cookie = xcb_xkb_get_state(x_.get(), XCB_XKB_ID_USE_CORE_KBD);
    stateSequence_ = cookie.sequence;
    stateAsked_ = true;
    XcbReply<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(x_.get(), cookie, nullptr));
    if (state) postFlags(state->mods);
}

void X11Keyboard::postFlags(std::uint16_t modifierState) {
    modifierState_ = modifierState;
    flags_ = flagsOfModifierState(modifierState);
    // The time of the event that told (a raw key or a state notification): taps are
    // timed as the user made them, however late the agent reads them.
    const xcb_timestamp_t at = x_.lastServerTime();
    deliver({kFlagsChanged, 0, flags_, false, at == XCB_CURRENT_TIME ? -1.0 : at / 1000.0});
}

void X11Keyboard::handleXkb(const xcb_generic_event_t* event) {
    layout_.follow(event);
    const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(event)[1];
    switch (xkbType) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY:
            loadModifierKeys();
            break;
        case XCB_XKB_STATE_NOTIFY: {
            // Modifier keys report themselves through raw key events; this catches the
            // changes that come otherwise, and every change while the agent grabs the
            // keyboard itself or the server has no raw events.
            const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
            x_.noteServerTime(state->time);
            // A notification sent before the server answered the last state request is
            // older than what was posted then (two modifiers pressed together).
            if (stateAsked_) {
                if (static_cast<std::int32_t>(event->full_sequence - stateSequence_) < 0) break;
                stateAsked_ = false;  // what comes now is newer than any answer
            }
            if (flagsOfModifierState(state->mods) == flags_) {
                modifierState_ = state->mods;
                break;
            }
            postFlags(state->mods);
            break;
        }
        default:
            break;
    }
}

}  // namespace kivrel
