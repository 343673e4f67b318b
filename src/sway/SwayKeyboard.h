#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "linux/XkbKeyboardLayout.h"
#include "platform/KeyTapList.h"
#include "platform/KeyboardLayout.h"
#include "platform/KeyboardTaps.h"
#include "sway/SwayBindings.h"
#include "sway/SwayIpc.h"

namespace kivrel {

/// The keyboard of a sway session. A Wayland client sees keys only while one of its
/// windows has the focus, so the agent learns of the activation modifiers and of the
/// command keys through bindings it installs in sway (`SwayBindings`); once a selection
/// is up, its overlay holds the focus and the window's key events (`windowKey`) tell
/// the modifiers' release and the keys no binding takes. When the overlay loses the
/// keyboard during a selection, the selection is cancelled as by its cancel key (a
/// window that took the keyboard, or the pointer moving under focus-follows-mouse, must
/// never bring the selection forward); the modifiers then count as let go, as nothing
/// would tell their release any more. Sway reports no key releases of bound keys and no
/// repeats: each press is followed at once by its release.
class SwayKeyboard : public KeyboardTaps, public KeyboardLayout {
public:
    /// `commands` is a request connection; the bindings go when the keyboard goes.
    explicit SwayKeyboard(SwayIpc& commands);
    ~SwayKeyboard() override;

    std::unique_ptr<EventTap> createTap(KeyEventType type, bool listenOnly,
                                        Callback callback) override;
    /// Sway lets no client type into another: nothing is posted.
    void postKeyEvent(std::uint16_t, bool) override {}
    std::optional<char16_t> characterForKeyCode(std::uint16_t keyCode) override;
    /// The whole keyboard is the agent's while its overlay has the keyboard (a layer
    /// surface holds it exclusively; the floating overlay while it has the focus).
    bool holdWholeKeyboard(bool hold) override { return !hold || windowFocused_; }

    /// The activation modifiers (event flags) the bindings are made for.
    void setActivationFlags(std::function<std::uint32_t()> flags) {
        activation_ = std::move(flags);
    }
    /// The command keys (virtual key codes), shared with their owner.
    void setGrabbedKeys(std::shared_ptr<const std::vector<std::int32_t>> keys) {
        keys_ = std::move(keys);
    }
    /// The key that cancels a selection (Escape when not set).
    void setCancelKey(std::function<std::int32_t()> key) { cancelKey_ = std::move(key); }
    /// Installs the bindings again when the modifiers or the keys changed; cheap
    /// otherwise (called whenever the event loop is about to sleep).
    void refreshBindings();
    /// Removes every binding installed.
    void removeBindings();
    /// Sway reloaded its configuration, which drops the bindings added at run time: they
    /// are installed again.
    void bindingsDropped();
    /// While false (a modal alert runs), key events are not handed to the taps.
    void setServiced(std::function<bool()> serviced) {
        taps_.gate().setServiced(std::move(serviced));
    }

    /// A binding event from sway's event connection.
    void bindingEvent(const nlohmann::json& event);
    /// A key event of a window of the agent's, with the modifiers held before it. A
    /// modifier key's event reports the modifiers after it.
    void windowKey(const KeyEvent& event, bool isModifierKey, std::uint32_t modifierFlag);
    /// One of the agent's windows (or overlay surfaces) got the keyboard (`flags` held
    /// now) or lost it.
    void windowFocus(bool focused, std::uint32_t flags);

    std::uint32_t heldFlags() const { return flags_; }

private:
    void changeFlags(std::uint32_t flags);
    void deliver(const KeyEvent& event, bool toListeners = false);
    /// The cancel key pressed and let go with the modifiers held.
    void cancelSelection();

    SwayIpc& ipc_;
    std::unique_ptr<XkbKeyboardLayout> layout_;
    KeyTapList taps_;
    std::function<std::uint32_t()> activation_;
    std::shared_ptr<const std::vector<std::int32_t>> keys_;
    std::vector<std::string> installed_;
    std::uint32_t installedFlags_ = 0;
    std::vector<std::int32_t> installedKeys_;
    bool installedOnce_ = false;
    std::uint32_t flags_ = 0;
    std::function<std::int32_t()> cancelKey_;
    bool taking_ = false;  // a key-down tap takes keys: a selection is up
    bool windowFocused_ = false;
};

}  // namespace kivrel
