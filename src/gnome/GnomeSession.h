#pragma once

#include <memory>

#include "gnome/GnomeApplications.h"
#include "gnome/GnomeKeyboard.h"
#include "gnome/GnomeOverlay.h"
#include "gnome/GnomeShell.h"
#include "gnome/GnomeWindowList.h"
#include "platform/DesktopSession.h"

namespace kivrel {

/// The agent on GNOME Shell (Wayland), through Kivrel's Shell extension over the session
/// bus (`GnomeShell`, a connection of the agent's own): windows, monitors, bringing a
/// window forward, the command chords and the keyboard during a selection. The session
/// opens whether or not the extension runs: without it the agent waits, having said once
/// how to enable it, and works as soon as its bus name appears. The shell draws the
/// overlay (`GnomeOverlay`): the outline, and the panel's pixels the agent painted.
///
/// QtDBus hands the extension's signals over in Qt's event loop: the session has no
/// descriptors of its own to watch, and `dispatch` has nothing to read. The shell's end
/// ends the Wayland connection, which Qt follows; the extension going away alone leaves
/// the agent waiting for it again.
class GnomeSession : public DesktopSession {
public:
    /// Connects to the session bus; nothing, with the reason, when it cannot.
    static std::unique_ptr<GnomeSession> open(std::string& error, Log log = {});
    /// On a client already made. `self` is the agent's process, whose overlay takes no
    /// part in a selection.
    GnomeSession(std::unique_ptr<GnomeShell> shell, std::int32_t self,
                 const std::string& runtimeFolder);
    ~GnomeSession() override;

    const DesktopServices& services() const override { return services_; }
    OverlayPlacement overlayPlacement() const override { return OverlayPlacement::kDrawnByDesktop; }
    bool overlayTranslucent() override { return true; }
    DrawnOverlay* drawnOverlay() override { return &overlay_; }
    void connect(Hooks hooks) override;
    std::vector<int> eventDescriptors() const override { return {}; }
    State dispatch() override { return State::kRunning; }
    State beforeSleep() override;
    void nameOwnWindow(std::uint32_t, const std::string&) override {}
    void bringOwnWindowForward(std::uint32_t, const std::string&) override {}
    bool placeOwnWindow(std::uint32_t, const std::string&, const Rect&) override { return false; }
    /// Keys reach the agent through the extension, not through its windows.
    void ownWindowKey(const KeyEvent&, bool, std::uint32_t) override {}
    void ownWindowFocus(bool, std::uint32_t) override {}
    void end() override;

private:
    std::unique_ptr<GnomeShell> shell_;
    GnomeWindowList windows_;
    GnomeKeyboard keyboard_;
    GnomeApplications applications_;
    GnomeOverlay overlay_;
    DesktopServices services_;
};

}  // namespace kivrel
