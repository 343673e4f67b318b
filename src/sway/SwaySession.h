#pragma once

#include <memory>
#include <optional>

#include "platform/DesktopSession.h"
#include "sway/SwayApplications.h"
#include "sway/SwayBindingRecord.h"
#include "sway/SwayCapture.h"
#include "sway/SwayIpc.h"
#include "sway/SwayKeyboard.h"
#include "sway/SwayWindowList.h"
#include "wayland/LayerShellOverlay.h"

namespace kivrel {

/// The agent on sway: one IPC connection asks (windows, outputs, commands), another
/// hears the events the agent subscribed to (its key bindings, a reloaded configuration,
/// sway's end). The overlay is a layer surface on each output (`LayerShellOverlay`, on a
/// Wayland connection of the agent's own) that holds the keyboard while it shows; keys
/// reach the agent through it. Where the compositor has no layer shell, the overlay is a
/// window of the agent's covering the selection's output instead, floated and kept above
/// by a rule the agent adds, and keys reach it while it has the focus. The bindings go
/// when the agent ends; sway drops the rules itself.
class SwaySession : public DesktopSession {
public:
    /// Connects to $SWAYSOCK; nothing, with the reason, when it cannot.
    static std::unique_ptr<SwaySession> open(std::string& error, Log log = {});
    /// On connections already made: `events` is subscribed here. `self` is the agent's
    /// process, whose overlay takes no part in a selection. Without `layers` the overlay
    /// is the floating window (`why` says why there are none, for the log).
    SwaySession(std::unique_ptr<SwayIpc> requests, std::unique_ptr<SwayIpc> events,
                std::int32_t self, Log log, std::unique_ptr<LayerShellOverlay> layers = nullptr,
                std::string why = {});
    ~SwaySession() override;

    /// Whether the event connection could subscribe (else the session is no use).
    bool listening() const { return listening_; }
    /// Writes the installed bindings down in the record of the sway at `socket` (and
    /// prepares the crash handler's request to take them back); what an earlier agent's
    /// record names is taken back first. Before `connect`.
    void keepRecord(const std::string& socket);

    const DesktopServices& services() const override { return services_; }
    OverlayPlacement overlayPlacement() const override {
        return layers_ ? OverlayPlacement::kOnOutputSurfaces : OverlayPlacement::kCoveringOutput;
    }
    bool overlayTranslucent() override { return true; }
    void connect(Hooks hooks) override;
    std::vector<int> eventDescriptors() const override;
    State dispatch() override;
    State beforeSleep() override;
    void nameOwnWindow(std::uint32_t, const std::string&) override {}
    void bringOwnWindowForward(std::uint32_t window, const std::string& title) override;
    bool placeOwnWindow(std::uint32_t window, const std::string& title, const Rect& frame) override;
    /// Keys of the agent's windows count only where the overlay is one of them: the
    /// layer surfaces have a keyboard of their own.
    void ownWindowKey(const KeyEvent& event, bool isModifierKey,
                      std::uint32_t modifierFlag) override {
        if (!layers_) keyboard_.windowKey(event, isModifierKey, modifierFlag);
    }
    void ownWindowFocus(bool focused, std::uint32_t flags) override {
        if (!layers_) keyboard_.windowFocus(focused, flags);
    }
    void end() override;

    /// Sway's criteria for one of the agent's windows by its title.
    static std::string criteriaFor(const std::string& title);

private:
    /// Asks sway to float the overlay, borderless and sticky, at the layout's origin.
    void addOverlayRule();
    void handle(const SwayIpc::Message& message, State& state);
    void recordBindings(const std::vector<std::string>& unbindings);
    void note(const std::string& line) const {
        if (log_) log_(line);
    }
    /// The layer surfaces' keyboard feeds the session's keyboard.
    void listenToLayers();

    Log log_;
    std::unique_ptr<SwayIpc> requests_;
    std::unique_ptr<SwayIpc> events_;
    std::string socket_;
    std::optional<SwayBindingRecord> record_;
    bool listening_ = false;
    SwayWindowList windows_;
    SwayCapture capture_;
    SwayKeyboard keyboard_;
    SwayApplications applications_;
    std::unique_ptr<LayerShellOverlay> layers_;
    std::string noLayersWhy_;
    DesktopServices services_;
};

}  // namespace kivrel
