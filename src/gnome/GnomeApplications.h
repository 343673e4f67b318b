#pragma once

#include <map>

#include "gnome/GnomeShell.h"
#include "gnome/GnomeWindowList.h"
#include "platform/Accessibility.h"
#include "platform/Processes.h"
#include "platform/Sound.h"
#include "platform/WindowCapture.h"

namespace kivrel {

/// The applications of a GNOME session: an application's windows are the windows of its
/// process on the current workspace, front to back; raising or bringing a window forward
/// activates it through the extension (`Activate`, which also focuses it); a whole
/// application comes forward window by window from the back. No pictures of windows and
/// no bell: captures are empty and the beep is silent.
class GnomeApplications : public Accessibility,
                          public Processes,
                          public WindowCapture,
                          public Sound {
public:
    GnomeApplications(GnomeShell& shell, GnomeWindowList& windows)
        : shell_(shell), windows_(windows) {}

    // Accessibility.
    bool isEnabled() override { return true; }
    std::optional<std::vector<AXWindow>> windowsOfApplication(std::int32_t pid) override;
    bool raise(std::int32_t pid, std::uint64_t element) override;

    // Processes.
    bool exists(std::int32_t pid) override;
    bool setFrontProcess(std::int32_t pid, bool frontWindowOnly) override;
    std::shared_ptr<const PlatformImage> applicationIcon(std::int32_t pid) override;
    void activateAgent() override {}
    void hideAgent() override {}
    std::optional<std::string> frontmostBundleIdentifier() override;

    // Window content and the bell.
    std::shared_ptr<const PlatformImage> captureWindow(std::uint32_t) override { return nullptr; }
    void beep() override {}

    /// Activates the window with this number of the window list.
    bool activate(std::uint32_t number);

private:
    std::vector<WindowInfo> windowsOf(std::int32_t pid);

    GnomeShell& shell_;
    GnomeWindowList& windows_;
    /// The window each application raised last.
    std::map<std::int32_t, std::uint32_t> raised_;
};

}  // namespace kivrel
