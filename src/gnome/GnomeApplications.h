#pragma once

#include "gnome/GnomeShell.h"
#include "gnome/GnomeWindowList.h"
#include "linux/WindowListApplications.h"

namespace kivrel {

/// The applications of a GNOME session: the windows of the current workspace; raising
/// or bringing a window forward activates it through the extension (`Activate`, which
/// also focuses it). No pictures of windows and no bell.
class GnomeApplications : public WindowListApplications {
public:
    GnomeApplications(GnomeShell& shell, GnomeWindowList& windows)
        : shell_(shell), windows_(windows) {}

    /// Activates the window with this number of the window list.
    bool activate(std::uint32_t number) override;

protected:
    std::optional<std::vector<WindowInfo>> allWindows() override { return windows_.allWindows(); }
    /// The shell does not say: its front window has the focus.
    std::uint32_t focusedWindow() override { return 0; }

private:
    GnomeShell& shell_;
    GnomeWindowList& windows_;
};

}  // namespace kivrel
