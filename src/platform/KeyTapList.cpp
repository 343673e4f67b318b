/*
 * Hands keyboard events to taps that their creators own. The list holds bare pointers, added on
 * creation and erased by each tap's destructor, so it must outlive its taps. Delivery asks the
 * gate first; each tap then decides whether to run its callback.
 */
#include "platform/KeyTapList.h"

#include <algorithm>

namespace kivrel {

class KeyTapList::Tap : public EventTap {
public:
    Tap(KeyTapList& owner, KeyEventType type, bool listenOnly, KeyboardTaps::Callback callback)
        : owner_(owner), type_(type), listenOnly_(listenOnly), callback_(std::move(callback)) {}
    ~Tap() override {
        setEnabled(false);
        std::erase(owner_.taps_, this);
    }

    void setEnabled(bool enabled) override {
        // Setting the same state again stops here, so switched_ hears only real changes.
        if (enabled == enabled_) return;
        enabled_ = enabled;
        if (takesKeys() && owner_.switched_) owner_.switched_(enabled);
    }
    bool isEnabled() const override { return enabled_; }

    bool takesKeys() const { return type_ == kKeyDown && !listenOnly_; }
    bool listensToKeys() const { return enabled_ && listenOnly_ && type_ == kKeyDown; }
    /// Answers whether it consumed the event.
    bool see(const KeyEvent& e, bool toListeners) {
        // Modifier changes skip this test, so one delivery reaches both kinds of tap.
        if (e.type != kFlagsChanged && toListeners != listenOnly_) return false;
        // The callback runs before listenOnly_ is tested: a listener hears the event, but its
        // answer cannot consume it.
        return enabled_ && e.type == type_ && callback_(e) && !listenOnly_;
    }

private:
    KeyTapList& owner_;
    KeyEventType type_;
    bool listenOnly_;
    KeyboardTaps::Callback callback_;
    bool enabled_ = false;
};

std::unique_ptr<EventTap> KeyTapList::create(KeyEventType type, bool listenOnly,
                                             KeyboardTaps::Callback callback) {
    auto tap = std::make_unique<Tap>(*this, type, listenOnly, std::move(callback));
    taps_.push_back(tap.get());
    // Taps start disabled, so this counts as a change and is reported for one that takes keys.
    tap->setEnabled(true);
    return tap;
}

bool KeyTapList::deliver(const KeyEvent& event, bool toListeners) {
    if (!gate_.admits(event)) return false;
    // A tap may be created or destroyed while one is called: visit a copy, and only the
    // taps still there.
    const std::vector<Tap*> taps = taps_;
    bool consumed = false;
    // Consumption does not end the loop; later taps still see the event.
    for (Tap* tap : taps)
        if (std::find(taps_.begin(), taps_.end(), tap) != taps_.end() &&
            tap->see(event, toListeners))
            consumed = true;
    return consumed;
}

bool KeyTapList::listensToKeys() const {
    return std::any_of(taps_.begin(), taps_.end(),
                       [](const Tap* tap) { return tap->listensToKeys(); });
}

}  // namespace kivrel
