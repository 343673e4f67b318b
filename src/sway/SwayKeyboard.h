#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/KeyTapList.h"
#include "platform/KeyboardLayout.h"
#include "platform/KeyboardTaps.h"
#include "sway/SwayBindings.h"
#include "sway/SwayIpc.h"
#include "sway/SwayKeymap.h"

namespace kivrel {

/// The keyboard of a sway session. A Wayland client sees keys only while one of its
/// windows has the focus, so the agent learns of the activation modifiers and of the
/// command keys through bindings it installs in sway (`SwayBindings`); once a selection
/// is up, its overlay holds the focus and the window's key events (`windowKey`) tell
/// the modifiers' release and the keys no binding takes. When the overlay loses the
/// keyboard during a selection, the selection is cancelled as by its cancel key (a
/// window that took the keyboard, or the pointer moving under focus-follows-mouse, must
/// never bring the selection forward); the modifiers then count as let go, as nothing
/// would tell their release any more.
///
/// The modifiers' `--release` twins tell a tap let go before the overlay could hear it
/// (the double tap). Sway repeats a held command key's binding; a binding of the key
/// that went down last, with no release twin of it heard since, is a repeat. Each press
/// is followed at once by its release; repeats come alone.
///
/// Key names and the symbols the command keys are also bound by follow sway's keymap:
/// the active layout of the first keyboard `get_inputs` lists, read again on sway's
/// `input` events; the session's default layout while sway names none the agent knows.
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
    /// Whether the activation modifiers alone are bound (else a selection starts at the
    /// first command key); absent: they are.
    void setModifiersAlone(std::function<bool()> alone) { modifiersAlone_ = std::move(alone); }
    /// Told the commands that take back the bindings installed, whenever they change.
    using InstalledChanged = std::function<void(const std::vector<std::string>& unbindings)>;
    void setInstalledChanged(InstalledChanged changed) { installedChanged_ = std::move(changed); }
    /// Reads sway's keymap (`get_inputs`) again; the bindings by symbol follow it.
    void readKeymap();
    /// Follows the keyboards `get_inputs` reported.
    void followInputs(const nlohmann::json& inputs);
    /// The description of the layout keys are named by ("German"); empty for the
    /// session's default.
    const std::string& layoutName() const { return keymap_.layoutName(); }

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
    /// False while a modal alert or save panel runs.
    bool serviced() { return taps_.gate().serviced(); }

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
    void commandKey(const SwayBindings::Event& e);
    void tellInstalled();
    /// The cancel key pressed and let go with the modifiers held.
    void cancelSelection();

    SwayIpc& ipc_;
    SwayKeymap keymap_;
    KeyTapList taps_;
    std::function<std::uint32_t()> activation_;
    std::shared_ptr<const std::vector<std::int32_t>> keys_;
    std::function<bool()> modifiersAlone_;
    InstalledChanged installedChanged_;
    std::vector<std::string> installed_;
    std::uint32_t installedFlags_ = 0;
    std::vector<std::int32_t> installedKeys_;
    bool installedAlone_ = true;
    std::string installedLayout_;
    bool installedOnce_ = false;
    std::uint32_t flags_ = 0;
    /// The command key whose binding came last, while its release twin has not come.
    std::uint16_t heldKey_ = 0;
    bool keyHeld_ = false;
    std::function<std::int32_t()> cancelKey_;
    bool taking_ = false;  // a key-down tap takes keys: a selection is up
    bool windowFocused_ = false;
};

}  // namespace kivrel
