/*
 * Turns X key events into KeyEvents for the taps, and grabs keys on the root window when a
 * key-down tap is enabled. Events come in through the handler that the constructor registers on
 * the connection: presses and releases are translated and delivered, while XKB events refresh the
 * keymap, the layout group and the modifier state. That modifier state also decides which chords
 * grabKeys asks for. The keyboard holds its taps as plain pointers and each tap takes itself out
 * when destroyed, so the keyboard must outlive them.
 */
#include "platform/x11/X11Keyboard.h"

#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
// The XCB header is written for C and names a struct member explicit, which is a keyword in C++;
// the renaming lasts for that one include.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>

#include "platform/linux/EvdevKeyMap.h"

namespace kivrel {

namespace {

// Shift, Lock and Control are fixed by X; Alt on Mod1, Num Lock on Mod2 and Super on Mod4 are the
// customary assignments, not read from the server.
constexpr std::uint16_t kShift = XCB_MOD_MASK_SHIFT, kLock = XCB_MOD_MASK_LOCK,
                        kControl = XCB_MOD_MASK_CONTROL, kAlt = XCB_MOD_MASK_1, kNumLock = XCB_MOD_MASK_2,
                        kSuper = XCB_MOD_MASK_4;

struct ModifierFlag {
    std::uint16_t xMask;
    std::uint32_t flag;
};
// X modifiers and the event flags they stand for; Num Lock is ignored.
constexpr ModifierFlag kModifierFlags[] = {
    {kLock, 0x10000}, {kShift, 0x20000}, {kControl, 0x40000}, {kAlt, 0x80000}, {kSuper, 0x100000},
};

}  // namespace

class X11Keyboard::Tap : public EventTap {
public:
    Tap(X11Keyboard& owner, KeyEventType type, bool listenOnly, Callback callback)
        : owner_(owner), type_(type), listenOnly_(listenOnly), callback_(std::move(callback)) {}
    ~Tap() override {
        // Disabling comes first so that a key-down tap lets go of its grabs; leaving taps_ is what
        // tells a running deliver not to call this tap any more.
        setEnabled(false);
        std::erase(owner_.taps_, this);
    }

    void setEnabled(bool enabled) override {
        if (enabled == enabled_) return;
        enabled_ = enabled;
        // Key-up and flag taps just filter the events that arrive; enabling or disabling them
        // leaves the grabs alone.
        if (type_ != kKeyDown) return;
        if (enabled)
            owner_.grabKeys();
        else
            owner_.releaseKeys();
    }
    bool isEnabled() const override { return enabled_; }
    KeyEventType type() const { return type_; }
    // The order of the tests matters: the callback runs only for an enabled tap of the same type,
    // and a listen-only tap still hears the event but reports false.
    bool see(const KeyEvent& e) { return enabled_ && e.type == type_ && callback_(e) && !listenOnly_; }

private:
    X11Keyboard& owner_;
    KeyEventType type_;
    bool listenOnly_;
    Callback callback_;
    bool enabled_ = false;
};

X11Keyboard::X11Keyboard(XcbConnection& connection) : x_(connection) {
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    deviceID_ = xkb_x11_get_core_keyboard_device_id(x_.get());
    loadKeymap();

    // Repeats of a held key come as presses without releases in between.
    xcb_discard_reply(x_.get(), xcb_xkb_per_client_flags(x_.get(), XCB_XKB_ID_USE_CORE_KBD,
                                                          XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                                          XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                                          0, 0, 0)
                                     .sequence);
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const std::uint16_t mapParts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    const std::uint16_t stateParts = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
                                     XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
                                     XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    // New-keyboard and state events take their details from this structure, map events from the
    // mapParts arguments. Pointer buttons are not among the state parts, so clicks cause no state
    // events.
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = stateParts;
    details.stateDetails = stateParts;
    x_.check(xcb_xkb_select_events_aux_checked(x_.get(), XCB_XKB_ID_USE_CORE_KBD, events, 0, 0, mapParts,
                                               mapParts, &details),
             "selecting keyboard events");

    // The modifiers held right now.
    XcbReply<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(x_.get(), xcb_xkb_get_state(x_.get(), XCB_XKB_ID_USE_CORE_KBD), nullptr));
    // State events tell of changes only, so without this first answer a modifier already held
    // would be unknown until the next change.
    if (state) {
        modifierState_ = state->mods;
        flags_ = flagsOfModifierState(state->mods);
    }
    x_.addEventHandler([this](const xcb_generic_event_t* e) { handle(e); });
}

X11Keyboard::~X11Keyboard() {
    releaseKeys();
    if (context_) xkb_context_unref(context_);
}

// Runs at start and again when the server reports a new keyboard or map. When the map cannot be
// read, the layout keeps the one it had.
void X11Keyboard::loadKeymap() {
    if (!context_ || deviceID_ < 0) return;
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context_, x_.get(), deviceID_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        x_.log("       cannot read the keyboard map");
        return;
    }
    layout_.setKeymap(keymap);
    xkb_keymap_unref(keymap);
}

// Modifiers outside the table add nothing: Shift, Control and Num Lock together (0x01, 0x04 and
// 0x10) give 0x20000 | 0x40000 = 0x60000.
std::uint32_t X11Keyboard::flagsOfModifierState(std::uint16_t state) {
    std::uint32_t flags = 0;
    for (const ModifierFlag& m : kModifierFlags)
        if (state & m.xMask) flags |= m.flag;
    return flags;
}

std::unique_ptr<EventTap> X11Keyboard::createTap(KeyEventType type, bool listenOnly, Callback callback) {
    auto tap = std::make_unique<Tap>(*this, type, listenOnly, std::move(callback));
    taps_.push_back(tap.get());
    tap->setEnabled(true);
    return tap;
}

// Replaces whatever was grabbed before with grabs for the modifiers held at this moment. True
// means that no key was refused, or that the whole keyboard was taken instead; an empty key list
// also gives true.
bool X11Keyboard::grabKeys() {
    releaseKeys();
    const std::uint16_t held = modifierState_ & (kShift | kControl | kAlt | kSuper);
    bool refused = false;
    std::vector<std::int32_t> keys = grabbedKeys_ ? *grabbedKeys_ : std::vector<std::int32_t>{};
    for (std::int32_t code : keys) {
        auto keycode = code >= 0 ? EvdevKeyMap::xKeycodeForVirtualKey(static_cast<std::uint16_t>(code))
                                 : std::nullopt;
        // X keycodes fit in one byte. A key without such a keycode is passed over and does not
        // count as refused.
        if (!keycode || *keycode > 255) continue;
        // X matches a grab's modifiers exactly, so each key needs one grab for every state of Caps
        // Lock and Num Lock. With Shift and Super held (0x41) the four masks are 0x41, 0x43, 0x51
        // and 0x53.
        for (std::uint16_t extra : {std::uint16_t{0}, kLock, kNumLock, static_cast<std::uint16_t>(kLock | kNumLock)}) {
            const auto mods = static_cast<std::uint16_t>(held | extra);
            int error = x_.errorOf(xcb_grab_key_checked(x_.get(), 1, x_.root(), mods,
                                                        static_cast<std::uint8_t>(*keycode),
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            if (error == 0)
                grabs_.emplace_back(static_cast<std::uint8_t>(*keycode), mods);
            else
                refused = true;
        }
    }
    if (refused) {
        // Another client (the window manager, usually) owns one of the chords: take the
        // whole keyboard while the tap is enabled, so that the command keys still come.
        x_.log("       a key grab was refused; taking the keyboard for the selection");
        // One refusal gives up the single grabs that did succeed, so releaseKeys later has either
        // those or the whole keyboard to undo, not both.
        for (const auto& [key, mods] : grabs_) xcb_ungrab_key(x_.get(), key, x_.root(), mods);
        grabs_.clear();
        XcbReply<xcb_grab_keyboard_reply_t> grab(xcb_grab_keyboard_reply(
            x_.get(),
            xcb_grab_keyboard(x_.get(), 1, x_.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        activeGrab_ = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
        if (!activeGrab_) x_.log("       the keyboard could not be taken either");
    }
    x_.flush();
    return !refused || activeGrab_;
}

// Does no harm when nothing is grabbed. The stored pairs are needed because an ungrab must name
// the same modifiers as its grab, and modifierState_ may have changed since.
void X11Keyboard::releaseKeys() {
    for (const auto& [key, mods] : grabs_) xcb_ungrab_key(x_.get(), key, x_.root(), mods);
    grabs_.clear();
    if (activeGrab_) xcb_ungrab_keyboard(x_.get(), XCB_CURRENT_TIME);
    activeGrab_ = false;
    x_.flush();
}

void X11Keyboard::postKeyEvent(std::uint16_t keyCode, bool keyDown) {
    auto keycode = EvdevKeyMap::xKeycodeForVirtualKey(keyCode);
    if (!keycode || *keycode > 255) return;
    // XTEST feeds the key in as if it had been typed, so it can come back through handle and reach
    // this object's own taps.
    x_.check(xcb_test_fake_input_checked(x_.get(), keyDown ? XCB_KEY_PRESS : XCB_KEY_RELEASE,
                                         static_cast<std::uint8_t>(*keycode), XCB_CURRENT_TIME, XCB_NONE,
                                         0, 0, 0),
             "sending a key");
}

std::optional<char16_t> X11Keyboard::characterForKeyCode(std::uint16_t keyCode) {
    return layout_.characterForKeyCode(keyCode);
}

void X11Keyboard::deliver(const KeyEvent& event) {
    // A callback may create or destroy taps. The loop therefore walks a copy and calls just those
    // still in taps_; a tap created meanwhile waits for the next event.
    std::vector<Tap*> taps = taps_;
    for (Tap* tap : taps)
        if (std::find(taps_.begin(), taps_.end(), tap) != taps_.end()) tap->see(event);
}

void X11Keyboard::handle(const xcb_generic_event_t* event) {
    // The top bit marks events sent by another client and is masked off to leave the plain type.
    const std::uint8_t type = event->response_type & 0x7F;
    // All XKB events share this one type. A base of 0 must not match, because X errors carry type
    // 0.
    if (x_.xkbEventBase() != 0 && type == x_.xkbEventBase()) {
        handleXkb(event);
        return;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    auto code = EvdevKeyMap::virtualKeyForXKeycode(key->detail);
    if (type == XCB_KEY_RELEASE) {
        held_.erase(key->detail);
        if (code) deliver({kKeyUp, *code, flagsOfModifierState(key->state), false});
        return;
    }
    // With detectable auto-repeat a held key sends presses without releases, so a keycode already
    // in held_ is a repeat: press, press, release gives false, true, then a key up. Keycodes are
    // tracked before translation, whether or not they map to a virtual key.
    const bool repeat = !held_.insert(key->detail).second;
    if (code) deliver({kKeyDown, *code, flagsOfModifierState(key->state), repeat});
}

void X11Keyboard::handleXkb(const xcb_generic_event_t* event) {
    // The second byte of an XKB event tells which kind it is.
    const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(event)[1];
    switch (xkbType) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY: loadKeymap(); break;
        case XCB_XKB_STATE_NOTIFY: {
            const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
            layout_.setLayoutIndex(state->group);
            // Stored before delivery, so that a callback which enables a key-down tap grabs with
            // the new modifiers.
            modifierState_ = state->mods;
            const std::uint32_t flags = flagsOfModifierState(state->mods);
            // Layout switches and Num Lock also end up here without changing the flags, and taps
            // are not told of those.
            if (flags == flags_) break;
            flags_ = flags;
            deliver({kFlagsChanged, 0, flags, false});
            break;
        }
        default: break;
    }
}

}  // namespace kivrel
