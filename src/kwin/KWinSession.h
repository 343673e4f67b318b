#pragma once

#include <memory>
#include <optional>

#include "kwin/KWinApplications.h"
#include "kwin/KWinKeyboard.h"
#include "kwin/KWinScriptHost.h"
#include "kwin/KWinWindowList.h"
#include "platform/DesktopSession.h"

namespace kivrel {

/// The agent on KDE Plasma (Wayland), through Kivrel's KWin script, which the agent
/// loads into KWin when it connects and unloads when it ends (`KWinScriptHost`): windows,
/// screens, bringing a window forward, the command chords, and placing the agent's own
/// windows. The overlay is a frameless window of the agent's covering the selection's
/// screen, which the script places there, keeps above the others and focuses; the
/// overlay then hears the keys (`ownWindowKey`).
///
/// The script's calls are handled in a thread of the host's; what they tell reaches the
/// agent through the host's event descriptor (`dispatch`). KWin's end ends the Wayland
/// connection, which Qt follows.
class KWinSession : public DesktopSession {
public:
    /// Finds the script where the agent is installed and KWin on the session bus;
    /// nothing, with the reason, when either is missing.
    static std::unique_ptr<KWinSession> open(std::string& error, Log log = {});
    /// The script's folder where the agent is installed: beside the agent's bundle in the
    /// pane's resources.
    static std::string scriptFolder();
    /// On a host already made. `self` is the agent's process, whose overlay takes no part
    /// in a selection.
    KWinSession(std::unique_ptr<KWinScriptHost> host, std::int32_t self, Log log);
    ~KWinSession() override;

    const DesktopServices& services() const override { return services_; }
    OverlayPlacement overlayPlacement() const override { return OverlayPlacement::kCoveringOutput; }
    bool overlayTranslucent() override { return true; }
    void connect(Hooks hooks) override;
    std::vector<int> eventDescriptors() const override { return {host_->eventDescriptor()}; }
    State dispatch() override;
    State beforeSleep() override;
    void nameOwnWindow(std::uint32_t, const std::string&) override {}
    void bringOwnWindowForward(std::uint32_t window, const std::string& title) override;
    bool placeOwnWindow(std::uint32_t window, const std::string& title, const Rect& frame) override;
    void placeOverlay(const Rect& screen) override;
    void ownWindowKey(const KeyEvent& event, bool isModifierKey,
                      std::uint32_t modifierFlag) override {
        keyboard_.windowKey(event, isModifierKey, modifierFlag);
    }
    void ownWindowFocus(bool focused, std::uint32_t flags) override;
    void end() override;

    KWinKeyboard& keyboard() { return keyboard_; }

private:
    /// Sends the rule that places a window of the agent's with this title.
    bool place(const std::string& title, const Rect& frame, bool overlay);
    std::optional<std::vector<std::string>> setChords(const std::vector<std::string>& sequences);
    void log(const std::string& line) const {
        if (log_) log_(line);
    }

    std::unique_ptr<KWinScriptHost> host_;
    std::int32_t self_;
    Log log_;
    KWinWindowList windows_;
    KWinKeyboard keyboard_;
    KWinApplications applications_;
    DesktopServices services_;
    /// The screen the overlay's rule covers, as sent to the current script.
    std::optional<Rect> overlayScreen_;
    bool present_ = false;
    /// Whether a window of the agent's has the keyboard.
    bool focused_ = false;
    /// The chords refused, as told the last time (told again only when they change).
    std::vector<std::string> toldRefused_;
};

}  // namespace kivrel
