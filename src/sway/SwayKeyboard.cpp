#include "sway/SwayKeyboard.h"

#include <algorithm>

namespace kivrel {

SwayKeyboard::SwayKeyboard(SwayIpc& commands) : ipc_(commands) {}

SwayKeyboard::~SwayKeyboard() {
    removeBindings();
}

std::unique_ptr<EventTap> SwayKeyboard::createTap(KeyEventType type, bool listenOnly,
                                                  Callback callback) {
    return taps_.create(type, listenOnly, std::move(callback));
}

std::optional<char16_t> SwayKeyboard::characterForKeyCode(std::uint16_t keyCode) {
    return keymap_.characterForKeyCode(keyCode);
}

void SwayKeyboard::readKeymap() {
    keymap_.read(ipc_);
}

void SwayKeyboard::followInputs(const nlohmann::json& inputs) {
    keymap_.follow(inputs);
}

void SwayKeyboard::refreshBindings() {
    // Modifier changes were held back while a modal panel ran: the taps learn the
    // modifiers held now, or the first tap after it is read against stale ones.
    if (taps_.gate().modifiersOwed()) changeFlags(flags_);
    // Called whenever the event loop is about to sleep: compared in place, not copied.
    static const std::vector<std::int32_t> kNone;
    const std::uint32_t flags = activation_ ? activation_() : 0;
    const std::vector<std::int32_t>& keys = keys_ ? *keys_ : kNone;
    const bool alone = !modifiersAlone_ || modifiersAlone_();
    if (installedOnce_ && flags == installedFlags_ && keys == installedKeys_ &&
        alone == installedAlone_ && keymap_.layoutName() == installedLayout_)
        return;
    removeBindings();
    installedOnce_ = true;
    installedFlags_ = flags;
    installedKeys_ = keys;
    installedAlone_ = alone;
    installedLayout_ = keymap_.layoutName();
    if (!flags) return;
    const auto symbolOf = [this](std::uint16_t key) { return keymap_.symbolName(key); };
    // One by one: a chord sway refuses (and logs) does not cost the others.
    for (const std::string& binding : SwayBindings::bindings(flags, keys, symbolOf, alone))
        if (ipc_.runCommand(binding)) installed_.push_back(binding);
    tellInstalled();
}

void SwayKeyboard::bindingsDropped() {
    installed_.clear();
    installedOnce_ = false;
    refreshBindings();
}

void SwayKeyboard::removeBindings() {
    if (installed_.empty()) return;
    for (const std::string& command : SwayBindings::unbindings(installed_))
        ipc_.runCommand(command);
    installed_.clear();
    tellInstalled();
}

void SwayKeyboard::tellInstalled() {
    if (installedChanged_) installedChanged_(SwayBindings::unbindings(installed_));
}

void SwayKeyboard::deliver(const KeyEvent& event, bool toListeners) {
    taps_.deliver(event, toListeners);
}

void SwayKeyboard::changeFlags(std::uint32_t flags) {
    flags_ = flags;
    keyHeld_ = false;  // a modifier changed: sway repeats no binding across it
    KeyEvent event;
    event.type = kFlagsChanged;
    event.flags = flags;
    deliver(event);
}

void SwayKeyboard::bindingEvent(const nlohmann::json& event) {
    const std::optional<SwayBindings::Event> e = SwayBindings::read(event);
    if (!e) return;
    switch (e->kind) {
        case SwayBindings::Event::kFlags:
            changeFlags(e->flags);
            break;
        case SwayBindings::Event::kRelease:
            // One of the modifiers went up (which one sway does not say): they no longer
            // make the activation's set. Heard already through the overlay: nothing new.
            if (flags_ != 0) changeFlags(0);
            break;
        case SwayBindings::Event::kKey:
            commandKey(*e);
            break;
        case SwayBindings::Event::kKeyUp:
            if (keyHeld_ && heldKey_ == e->keyCode) keyHeld_ = false;
            break;
    }
}

void SwayKeyboard::commandKey(const SwayBindings::Event& e) {
    // A command key with the modifiers held that the agent did not see go down (they
    // were pressed while another window had the focus, or stayed down after a
    // selection): they count as pressed now, and the key follows.
    if (e.flags != flags_) changeFlags(e.flags);
    KeyEvent key;
    key.keyCode = e.keyCode;
    key.flags = e.flags;
    key.isRepeat = keyHeld_ && heldKey_ == e.keyCode;
    heldKey_ = e.keyCode;
    keyHeld_ = true;
    deliver(key);
    if (key.isRepeat) return;
    key.type = kKeyUp;
    deliver(key);
}

void SwayKeyboard::windowKey(const KeyEvent& event, bool isModifierKey,
                             std::uint32_t modifierFlag) {
    if (isModifierKey) {
        if (event.type == kKeyDown && !event.isRepeat) changeFlags(flags_ | modifierFlag);
        if (event.type == kKeyUp) changeFlags(flags_ & ~modifierFlag);
        return;
    }
    KeyEvent key = event;
    key.flags = flags_;
    deliver(key);
    // Keys of the session that no command takes: listen-only taps hear them.
    if (key.type == kKeyDown) deliver(key, true);
}

void SwayKeyboard::windowFocus(bool focused, std::uint32_t flags) {
    const std::uint32_t held = focused ? flags : 0;
    if (held != flags_) changeFlags(held);
}

}  // namespace kivrel
