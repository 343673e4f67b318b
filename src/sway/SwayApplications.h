#pragma once

#include "linux/WindowListApplications.h"
#include "sway/SwayIpc.h"
#include "sway/SwayWindowList.h"

namespace kivrel {

/// The applications of a sway session: the views of the visible workspaces; raising or
/// bringing a window forward focuses it (`[con_id=N] focus`, which also raises a
/// floating view). Pictures of windows are `SwayCapture`'s.
class SwayApplications : public WindowListApplications {
public:
    SwayApplications(SwayIpc& ipc, SwayWindowList& windows) : ipc_(ipc), windows_(windows) {}

    /// Focuses the view with this container id.
    bool activate(std::uint32_t conId) override;

protected:
    std::optional<std::vector<WindowInfo>> allWindows() override { return windows_.allWindows(); }
    std::uint32_t focusedWindow() override { return windows_.focusedWindow(); }

private:
    SwayIpc& ipc_;
    SwayWindowList& windows_;
};

}  // namespace kivrel
