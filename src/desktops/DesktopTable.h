#pragma once

#include <memory>
#include <string>

#include "linux/SessionBackend.h"
#include "platform/DesktopSession.h"
#include "platform/FollowedKeyboardLayout.h"

namespace kivrel {

/// One desktop Kivrel works on: how the agent's toolkit draws on it, what must hold
/// before the toolkit starts, the agent's session on it, and the layout the preferences
/// name keys by.
struct DesktopRow {
    SessionBackend::Kind kind;
    /// Its name for the user ("X11", "sway").
    const char* name;
    /// Qt's platform plug-in for the agent's windows.
    const char* qtPlatform;
    /// A Wayland desktop: its display is $WAYLAND_DISPLAY, and the agent's windows are
    /// told apart by their app id (the agent's bus name); else X11's $DISPLAY.
    bool wayland;
    /// What must hold before the toolkit starts (Qt aborts when its display cannot be
    /// reached); false with the reason otherwise.
    bool (*reachable)(std::string& error);
    /// The agent's session; nothing, with the reason, when it cannot be opened.
    std::unique_ptr<DesktopSession> (*open)(std::string& error, DesktopSession::Log log);
    /// The keyboard layout of the desktop, followed while the preferences are open;
    /// nothing when it cannot be read.
    std::unique_ptr<FollowedKeyboardLayout> (*keyboardLayout)();
};

/// The desktops, one row each, chosen by the kind `SessionBackend` names.
class DesktopTable {
public:
    /// The row of that kind of desktop; nothing for a desktop Kivrel has no backend for
    /// (`SessionBackend::message` then says so).
    static const DesktopRow* rowFor(SessionBackend::Kind kind);
    /// The exit code of an agent on a desktop without a row: 4 for a desktop not
    /// supported yet, 2 for a KIVREL_BACKEND that names none.
    static int exitCodeWithout(SessionBackend::Kind kind);
};

}  // namespace kivrel
