#include "sim/SimKeyboard.h"

#include <algorithm>

namespace kivrel {

class SimKeyboard::Tap : public EventTap {
public:
    Tap(SimKeyboard& owner, KeyEventType type, bool listenOnly, Callback callback)
        : owner_(owner), type_(type), listenOnly_(listenOnly), callback_(std::move(callback)) {}
    ~Tap() override { std::erase(owner_.taps_, this); }

    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool isEnabled() const override { return enabled_; }

    bool listenOnly() const { return listenOnly_; }

    /// Answers whether the tap consumed the event.
    bool see(const KeyEvent& e) {
        if (!enabled_ || e.type != type_) return false;
        bool consumed = callback_(e);
        return consumed && !listenOnly_;
    }

private:
    SimKeyboard& owner_;
    KeyEventType type_;
    bool listenOnly_;
    Callback callback_;
    bool enabled_ = true;
};

std::unique_ptr<EventTap> SimKeyboard::createTap(KeyEventType type, bool listenOnly,
                                                 Callback callback) {
    if (refusesTaps_) return nullptr;
    auto tap = std::make_unique<Tap>(*this, type, listenOnly, std::move(callback));
    taps_.push_back(tap.get());
    return tap;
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
    if (gate_.modifiersOwed()) send({kFlagsChanged, 0, heldNow, false});
}

void SimKeyboard::send(const KeyEvent& event) {
    bool consumed = false;
    // A tap may be created or destroyed while events are handled: visit a copy.
    const bool admitted = gate_.admits(event);
    if (!admitted && event.type == kFlagsChanged && heldBack_) heldBack_();
    std::vector<Tap*> taps = admitted ? taps_ : std::vector<Tap*>{};
    if (takenKeysUnheard_) {
        // The taps that may take the key first; listeners hear it only if none did.
        std::stable_partition(taps.begin(), taps.end(),
                              [](const Tap* tap) { return !tap->listenOnly(); });
    }
    for (Tap* tap : taps) {
        if (takenKeysUnheard_ && consumed && tap->listenOnly()) break;
        if (std::find(taps_.begin(), taps_.end(), tap) != taps_.end() && tap->see(event))
            consumed = true;
    }
    // While the agent holds the whole keyboard, no key reaches an application.
    if (wholeKeyboard_ && event.type != kFlagsChanged) consumed = true;
    if (!consumed && event.type != kFlagsChanged)
        desktop_.deliverKey(event.keyCode, event.type == kKeyDown, false);
}

}  // namespace kivrel
