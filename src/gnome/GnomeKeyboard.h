#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gnome/GnomeChords.h"
#include "linux/XkbKeyboardLayout.h"
#include "platform/KeyTapList.h"
#include "platform/KeyboardLayout.h"
#include "platform/KeyboardTaps.h"

namespace kivrel {

/// The keyboard of a GNOME session on Wayland, through Kivrel's Shell extension. No
/// client hears another's keys, so the agent binds the command keys with the activation
/// modifiers as chords in the shell (`GnomeChords`); a chord pressed tells the modifiers
/// held and the key. While the key-down tap is enabled (a selection is up) the shell
/// hands the agent the whole keyboard: every further key, and the modifiers' release.
/// Mutter binds no chord of modifiers alone: the selection starts at the first command
/// key with the modifiers held. A chord's key counts as let go at once; its release,
/// should it come once the keyboard is taken, is passed over.
///
/// Qt-free: the shell's methods are handed in (`Calls`), its signals handed on
/// (`chordPressed`, `key`), so the state machine runs without a shell in tests.
class GnomeKeyboard : public KeyboardTaps, public KeyboardLayout {
public:
    /// The extension's methods (`SetChords`, `BeginKeyboard`, `EndKeyboard`).
    struct Calls {
        /// Binds the accelerators; answers whether the shell took the call.
        std::function<bool(const std::vector<std::string>& accelerators)> setChords;
        /// Takes the keyboard; false when the shell could not.
        std::function<bool()> beginKeyboard;
        std::function<void()> endKeyboard;
    };

    explicit GnomeKeyboard(Calls calls);
    ~GnomeKeyboard() override;

    std::unique_ptr<EventTap> createTap(KeyEventType type, bool listenOnly,
                                        Callback callback) override;
    /// The shell lets no client type into another: nothing is posted.
    void postKeyEvent(std::uint16_t, bool) override {}
    bool holdWholeKeyboard(bool hold) override;
    std::optional<char16_t> characterForKeyCode(std::uint16_t keyCode) override;

    void setActivationFlags(std::function<std::uint32_t()> flags) {
        activation_ = std::move(flags);
    }
    void setGrabbedKeys(std::shared_ptr<const std::vector<std::int32_t>> keys) {
        keys_ = std::move(keys);
    }
    void setServiced(std::function<bool()> serviced) {
        taps_.gate().setServiced(std::move(serviced));
    }

    /// Before the event loop sleeps: binds the chords again when the modifiers or keys
    /// changed (or the shell came back), and takes or gives back the keyboard as the
    /// key-down tap asks. Cheap when nothing changed.
    void refresh();
    /// The extension appeared on the bus or went away. Gone, it unbound the chords and
    /// gave the keyboard back: the modifiers count as let go, nothing would tell their
    /// release any more.
    void shellPresent(bool present);
    /// Unbinds the chords and gives the keyboard back (the agent ends).
    void end();

    /// The extension's `ChordPressed` signal: `mask` in Clutter's bits, `time` in ms.
    void chordPressed(const std::string& accelerator, std::uint32_t mask, std::uint32_t time);
    /// The extension's `Key` signal while the keyboard is taken: the hardware key code
    /// (evdev + 8), the key symbol, the modifiers before the key (Clutter's bits).
    void key(std::uint32_t keycode, std::uint32_t keysym, std::uint32_t mask, bool pressed,
             std::uint32_t time);

    std::uint32_t heldFlags() const { return flags_; }
    bool keyboardTaken() const { return taken_; }

private:
    void changeFlags(std::uint32_t flags, double time);
    void deliver(const KeyEvent& event, bool toListeners = false);

    Calls calls_;
    std::unique_ptr<XkbKeyboardLayout> layout_;
    KeyTapList taps_;
    std::function<std::uint32_t()> activation_;
    std::shared_ptr<const std::vector<std::int32_t>> keys_;
    /// The chords bound, by accelerator: their command keys.
    std::map<std::string, std::uint16_t> bound_;
    std::uint32_t boundFlags_ = 0;
    std::vector<std::int32_t> boundKeys_;
    bool boundOnce_ = false;
    bool present_ = false;
    /// Whether the key-down tap takes keys, or the whole keyboard is held, and whether
    /// the shell gave the agent the keyboard.
    bool tapTakes_ = false;
    bool held_ = false;
    bool taken_ = false;
    /// Whether the keyboard was asked for in this selection (once: a refusal stands).
    bool askedForKeyboard_ = false;
    std::uint32_t flags_ = 0;
    /// Keys down while the keyboard is taken (virtual key codes): a second press is a repeat.
    std::set<std::uint16_t> down_;
};

}  // namespace kivrel
