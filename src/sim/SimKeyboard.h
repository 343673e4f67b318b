#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/KeyTapList.h"
#include "platform/KeyboardTaps.h"
#include "sim/SimDesktop.h"

namespace kivrel {

/// The simulated session's keyboard: tests press, repeat and release keys and change
/// the held modifiers; enabled taps see each event first, and a key event that no tap
/// consumed reaches the desktop's active application.
class SimKeyboard : public KeyboardTaps {
public:
    explicit SimKeyboard(SimDesktop& desktop) : desktop_(desktop) {}

    std::unique_ptr<EventTap> createTap(KeyEventType type, bool listenOnly,
                                        Callback callback) override;
    void postKeyEvent(std::uint16_t keyCode, bool keyDown) override;
    bool holdWholeKeyboard(bool hold) override;
    /// Whether the agent holds the whole keyboard now.
    bool wholeKeyboardHeld() const { return wholeKeyboard_; }
    /// Refuses to hold the whole keyboard (another program has it).
    void setRefusesWholeKeyboard(bool refuses) { refusesWholeKeyboard_ = refuses; }

    /// While false (a modal alert runs), events reach no tap: keys go straight to the
    /// active application, modifier changes go unseen.
    void setServiced(std::function<bool()> serviced) {
        taps_.gate().setServiced(std::move(serviced));
    }
    /// Called when a modifier change is held back from the taps (a modal alert runs): the
    /// session then has `catchUp` called once its loop runs again after the alert.
    void setOnHeldBack(std::function<void()> heldBack) { heldBack_ = std::move(heldBack); }
    /// Tells the taps the modifiers held now if changes were held back from them.
    void catchUp() { catchUp(flags_); }

    /// Refuses to create taps (as without accessibility access).
    void setRefusesTaps(bool refuses) { refusesTaps_ = refuses; }
    /// Listen-only taps do not hear the keys another tap takes, as under a window
    /// manager that owns the chords (the agent then takes them through a grab of its own)
    /// and while the agent holds the whole keyboard.
    void setTakenKeysUnheard(bool unheard) { takenKeysUnheard_ = unheard; }

    void keyDown(std::uint16_t keyCode) {
        catchUp(flags_);
        send({kKeyDown, keyCode, flags_, false});
    }
    void keyRepeat(std::uint16_t keyCode) {
        catchUp(flags_);
        send({kKeyDown, keyCode, flags_, true});
    }
    void keyUp(std::uint16_t keyCode) {
        catchUp(flags_);
        send({kKeyUp, keyCode, flags_, false});
    }
    /// A key press and its release.
    void tap(std::uint16_t keyCode) {
        keyDown(keyCode);
        keyUp(keyCode);
    }
    /// Holds exactly these modifier flags (event-flag bits) from now on.
    void setModifiers(std::uint32_t flags);
    /// The same, stamped with the time the platform says the change happened.
    void setModifiersAt(std::uint32_t flags, double time);
    std::uint32_t modifiers() const { return flags_; }

    std::size_t tapCount() const { return taps_.size(); }

private:
    void send(const KeyEvent& event);
    void catchUp(std::uint32_t heldNow);

    SimDesktop& desktop_;
    KeyTapList taps_;
    std::uint32_t flags_ = 0;
    bool refusesTaps_ = false;
    bool takenKeysUnheard_ = false;
    bool wholeKeyboard_ = false;
    bool refusesWholeKeyboard_ = false;
    std::function<void()> heldBack_;
};

}  // namespace kivrel
