#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/WindowFocusKeys.h"
#include "linux/XkbKeyboardLayout.h"
#include "platform/KeyTapList.h"
#include "platform/KeyboardLayout.h"
#include "platform/KeyboardTaps.h"

namespace kivrel {

/// The keyboard of a KDE Plasma session on Wayland, through Kivrel's KWin script. No
/// client hears another's keys and KWin binds no chord of modifiers alone, so the agent
/// binds each command key with the activation modifiers as a KWin global shortcut
/// (`KWinChords`); a shortcut pressed starts the selection with that key. Once the
/// selection is up the overlay, placed and focused by the script, hears the rest of the
/// keys and the modifiers' release (`windowKey`, `windowFocus`). A chord KWin refuses
/// (another shortcut holds it) is remembered and told (`refused`).
///
/// Qt-free: the script's SetChords is handed in, its reports handed on, so the state
/// machine runs without KWin in tests.
class KWinKeyboard : public KeyboardTaps, public KeyboardLayout {
public:
    /// Binds these shortcuts, replacing those bound before; answers the ones KWin refused,
    /// nothing when the script did not answer.
    using SetChords =
        std::function<std::optional<std::vector<std::string>>(const std::vector<std::string>&)>;

    explicit KWinKeyboard(SetChords setChords);
    ~KWinKeyboard() override;

    std::unique_ptr<EventTap> createTap(KeyEventType type, bool listenOnly,
                                        Callback callback) override;
    /// KWin lets no client type into another: nothing is posted.
    void postKeyEvent(std::uint16_t, bool) override {}
    std::optional<char16_t> characterForKeyCode(std::uint16_t keyCode) override;

    void setActivationFlags(std::function<std::uint32_t()> flags) {
        activation_ = std::move(flags);
    }
    void setGrabbedKeys(std::shared_ptr<const std::vector<std::int32_t>> keys) {
        grabbed_ = std::move(keys);
    }
    void setServiced(std::function<bool()> serviced) {
        taps_.gate().setServiced(std::move(serviced));
    }

    /// Before the event loop sleeps: binds the chords again when the modifiers or keys
    /// changed (or a script came). Cheap when nothing changed.
    void refresh();
    /// A script said Hello (it knows no chord of the agent's), or the script went away.
    void scriptPresent(bool present);

    /// The script's ChordPressed: the shortcut as bound.
    void chordPressed(const std::string& sequence);
    /// Keys and focus of the agent's own windows (the overlay's, during a selection).
    void windowKey(const KeyEvent& event, bool isModifierKey, std::uint32_t modifierFlag) {
        keys_.windowKey(event, isModifierKey, modifierFlag);
    }
    void windowFocus(bool focused, std::uint32_t flags) { keys_.windowFocus(focused, flags); }

    /// The chords KWin refused at the latest binding.
    const std::vector<std::string>& refused() const { return refused_; }
    /// The shortcuts bound, by sequence: their command keys.
    const std::map<std::string, std::uint16_t>& bound() const { return bound_; }
    std::uint32_t heldFlags() const { return keys_.heldFlags(); }

private:
    SetChords setChords_;
    std::unique_ptr<XkbKeyboardLayout> layout_;
    KeyTapList taps_;
    WindowFocusKeys keys_;
    std::function<std::uint32_t()> activation_;
    std::shared_ptr<const std::vector<std::int32_t>> grabbed_;
    std::map<std::string, std::uint16_t> bound_;
    std::vector<std::string> refused_;
    std::uint32_t boundFlags_ = 0;
    std::vector<std::int32_t> boundKeys_;
    bool boundOnce_ = false;
    bool present_ = false;
};

}  // namespace kivrel
