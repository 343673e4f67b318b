#pragma once

#include <map>

#include "platform/Accessibility.h"
#include "platform/Processes.h"
#include "platform/Sound.h"
#include "platform/WindowCapture.h"
#include "sway/SwayIpc.h"
#include "sway/SwayWindowList.h"

namespace kivrel {

/// The applications of a sway session: an application's windows are the views of its
/// process on the visible workspaces, front to back; raising or bringing a window
/// forward focuses it (`[con_id=N] focus`, which also raises a floating view); a whole
/// application comes forward window by window from the back. Sway lends no pictures of
/// windows and has no bell: captures are empty and the beep is silent.
class SwayApplications : public Accessibility,
                         public Processes,
                         public WindowCapture,
                         public Sound {
public:
    SwayApplications(SwayIpc& ipc, SwayWindowList& windows) : ipc_(ipc), windows_(windows) {}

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

    /// Focuses the view with this container id.
    bool activate(std::uint32_t conId);

private:
    std::vector<WindowInfo> windowsOf(std::int32_t pid);

    SwayIpc& ipc_;
    SwayWindowList& windows_;
    /// The window each application raised last.
    std::map<std::int32_t, std::uint32_t> raised_;
};

}  // namespace kivrel
