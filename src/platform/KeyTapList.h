#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/KeyboardTaps.h"
#include "platform/ModalKeyGate.h"

namespace kivrel {

/// The taps of one keyboard and how its events reach them, the same on every desktop:
/// a modifier change reaches every enabled tap of its type; a key event either the
/// listen-only taps (keys of the session, heard) or the others (keys the agent takes);
/// nothing reaches a tap while a modal panel runs (`gate`). Taps are created enabled.
class KeyTapList {
public:
    /// Told when a key-down tap that takes keys is enabled or disabled (the keyboard
    /// grabs its keys then); may be empty.
    using TakingSwitched = std::function<void(bool enabled)>;

    explicit KeyTapList(TakingSwitched switched = {}) : switched_(std::move(switched)) {}
    KeyTapList(const KeyTapList&) = delete;
    KeyTapList& operator=(const KeyTapList&) = delete;

    std::unique_ptr<EventTap> create(KeyEventType type, bool listenOnly,
                                     KeyboardTaps::Callback callback);
    /// Hands the event to the taps it is for (`toListeners`: the listen-only ones); answers
    /// whether a tap that takes keys consumed it.
    bool deliver(const KeyEvent& event, bool toListeners = false);
    /// Whether an enabled listen-only tap hears key presses.
    bool listensToKeys() const;
    std::size_t size() const { return taps_.size(); }
    ModalKeyGate& gate() { return gate_; }

private:
    class Tap;

    TakingSwitched switched_;
    std::vector<Tap*> taps_;
    ModalKeyGate gate_;
};

}  // namespace kivrel
