#pragma once

#include <functional>
#include <string>

namespace kivrel {

/// Which desktop the agent is on, from the session's environment: the platform layer
/// it can work with, or why it cannot.
///
///     KIVREL_BACKEND=x11|sway|gnome|kwin   that one, whatever the session says
///     SWAYSOCK set                  sway (and the compositors that speak its IPC)
///     Wayland and XDG_CURRENT_DESKTOP
///     naming GNOME                  GNOME Shell, through Kivrel's extension
///     naming KDE                    KDE Plasma, through Kivrel's KWin script
///     WAYLAND_DISPLAY set, or
///     XDG_SESSION_TYPE=wayland      another Wayland desktop: not supported yet
///     otherwise                     X11
///
/// i3 on X11 sets I3SOCK, not SWAYSOCK, and stays with X11. Under XWayland (DISPLAY
/// and WAYLAND_DISPLAY both set) an X11 client sees only the other X11 programs'
/// windows, so the agent does not take X11 there unless asked to.
struct SessionBackend {
    enum class Kind { kX11, kSway, kGnome, kKWin, kUnsupportedWayland, kUnknownOverride };

    Kind kind = Kind::kX11;
    /// The Wayland desktop's name when known (XDG_CURRENT_DESKTOP), or the override's
    /// unknown value.
    std::string name;

    /// Reads the environment through `get` (null when a variable is not set).
    static SessionBackend choose(const std::function<const char*(const char*)>& get);
    /// What the agent tells the user when it cannot run on this session.
    std::string message() const;
};

}  // namespace kivrel
