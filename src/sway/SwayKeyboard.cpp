#include "sway/SwayKeyboard.h"

#include <algorithm>

#include "base/VirtualKeyCode.h"

namespace kivrel {

SwayKeyboard::SwayKeyboard(SwayIpc& commands)
    : ipc_(commands),
      layout_(XkbKeyboardLayout::fromNames("")),
      taps_([this](bool enabled) { taking_ = enabled; }) {}

SwayKeyboard::~SwayKeyboard() {
    removeBindings();
}

std::unique_ptr<EventTap> SwayKeyboard::createTap(KeyEventType type, bool listenOnly,
                                                  Callback callback) {
    return taps_.create(type, listenOnly, std::move(callback));
}

std::optional<char16_t> SwayKeyboard::characterForKeyCode(std::uint16_t keyCode) {
    return layout_ ? layout_->characterForKeyCode(keyCode) : std::nullopt;
}

void SwayKeyboard::refreshBindings() {
    // Modifier changes were held back while a modal panel ran: the taps learn the
    // modifiers held now, or the first tap after it is read against stale ones.
    if (taps_.gate().modifiersOwed()) changeFlags(flags_);
    // Called whenever the event loop is about to sleep: compared in place, not copied.
    static const std::vector<std::int32_t> kNone;
    const std::uint32_t flags = activation_ ? activation_() : 0;
    const std::vector<std::int32_t>& keys = keys_ ? *keys_ : kNone;
    if (installedOnce_ && flags == installedFlags_ && keys == installedKeys_) return;
    removeBindings();
    installedOnce_ = true;
    installedFlags_ = flags;
    installedKeys_ = keys;
    if (!flags) return;
    std::vector<std::string> wanted = SwayBindings::bindings(flags, keys);
    // One by one: a chord the user's configuration already binds is refused (and
    // logged) without losing the others.
    for (const std::string& binding : wanted)
        if (ipc_.runCommand(binding)) installed_.push_back(binding);
}

void SwayKeyboard::bindingsDropped() {
    installed_.clear();
    installedOnce_ = false;
    refreshBindings();
}

void SwayKeyboard::removeBindings() {
    for (const std::string& command : SwayBindings::unbindings(installed_))
        ipc_.runCommand(command);
    installed_.clear();
}

void SwayKeyboard::deliver(const KeyEvent& event, bool toListeners) {
    taps_.deliver(event, toListeners);
}

void SwayKeyboard::changeFlags(std::uint32_t flags) {
    flags_ = flags;
    KeyEvent event;
    event.type = kFlagsChanged;
    event.flags = flags;
    deliver(event);
}

void SwayKeyboard::bindingEvent(const nlohmann::json& event) {
    const std::optional<SwayBindings::Event> e = SwayBindings::read(event);
    if (!e) return;
    if (e->kind == SwayBindings::Event::kFlags) {
        changeFlags(e->flags);
        return;
    }
    // A command key with the modifiers held that the agent did not see go down (they
    // were pressed while another window had the focus, or stayed down after a
    // selection): they count as pressed now, and the key follows.
    if (e->flags != flags_) changeFlags(e->flags);
    KeyEvent key;
    key.keyCode = e->keyCode;
    key.flags = e->flags;
    deliver(key);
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
    windowFocused_ = focused;
    // Losing the keyboard is no release: a selection up is cancelled first.
    if (!focused && taking_) cancelSelection();
    const std::uint32_t held = focused ? flags : 0;
    if (held != flags_) changeFlags(held);
}

void SwayKeyboard::cancelSelection() {
    KeyEvent key;
    key.keyCode = static_cast<std::uint16_t>(cancelKey_ ? cancelKey_() : vk::Escape);
    key.flags = flags_;
    deliver(key);
    key.type = kKeyUp;
    deliver(key);
}

}  // namespace kivrel
