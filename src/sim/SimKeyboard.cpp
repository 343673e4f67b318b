#include "sim/SimKeyboard.h"

namespace kivrel {

std::unique_ptr<EventTap> SimKeyboard::createTap(KeyEventType type, bool listenOnly,
                                                 Callback callback) {
    if (refusesTaps_) return nullptr;
    return taps_.create(type, listenOnly, std::move(callback));
}

void SimKeyboard::postKeyEvent(std::uint16_t keyCode, bool keyDown) {
    desktop_.deliverKey(keyCode, keyDown, true);
}

bool SimKeyboard::holdWholeKeyboard(bool hold) {
    wholeKeyboard_ = hold && !refusesWholeKeyboard_;
    return wholeKeyboard_ == hold;
}

void SimKeyboard::setModifiers(std::uint32_t flags) {
    catchUp(flags_);
    flags_ = flags;
    send({kFlagsChanged, 0, flags, false});
}

void SimKeyboard::setModifiersAt(std::uint32_t flags, double time) {
    catchUp(flags_);
    flags_ = flags;
    send({kFlagsChanged, 0, flags, false, time});
}

void SimKeyboard::catchUp(std::uint32_t heldNow) {
    // Modifier changes were held back while a modal panel ran: before anything else,
    // the taps learn the modifiers held since, as the real keyboards tell them before
    // the event loop sleeps again.
    if (taps_.gate().modifiersOwed()) send({kFlagsChanged, 0, heldNow, false});
}

void SimKeyboard::send(const KeyEvent& event) {
    if (event.type == kFlagsChanged && !taps_.gate().serviced() && heldBack_) heldBack_();
    // The taps that may take the key first; listeners hear it too, unless one took it
    // and they are told not to hear such keys.
    bool consumed = taps_.deliver(event);
    if (event.type != kFlagsChanged && !(takenKeysUnheard_ && consumed)) taps_.deliver(event, true);
    // While the agent holds the whole keyboard, no key reaches an application.
    if (wholeKeyboard_ && event.type != kFlagsChanged) consumed = true;
    if (!consumed && event.type != kFlagsChanged)
        desktop_.deliverKey(event.keyCode, event.type == kKeyDown, false);
}

}  // namespace kivrel
