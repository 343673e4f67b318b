#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Processes.h"
#include "platform/WindowCapture.h"
#include "platform/WindowList.h"

namespace kivrel {

/// The applications of a session whose compositor tells only its window list (sway,
/// GNOME Shell through our extension): an application's windows are the windows of its
/// process in that list that show (not a tabbed container's hidden tabs), front to back; raising or
/// bringing a window forward is the compositor's own activation (`activate`); a whole application
/// comes forward window by window from the back. No pictures of windows (captures are empty) and
/// no bell (the agent beeps through the sound theme, `CanberraSound`). Each compositor's class
/// says how it reads the list and activates.
class WindowListApplications : public Accessibility, public Processes, public WindowCapture {
public:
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

    // Window content.
    std::shared_ptr<const PlatformImage> captureWindow(std::uint32_t) override { return nullptr; }

    /// Brings the window with this number of the window list forward, with the focus.
    virtual bool activate(std::uint32_t number) = 0;

protected:
    /// Every window of the session, front to back; nothing when it cannot be read.
    virtual std::optional<std::vector<WindowInfo>> allWindows() = 0;
    /// The window with the focus; 0 when the compositor does not say (the front one).
    virtual std::uint32_t focusedWindow() = 0;

private:
    std::vector<WindowInfo> windowsOf(std::int32_t pid);

    /// The window each application raised last.
    std::map<std::int32_t, std::uint32_t> raised_;
};

}  // namespace kivrel
