#pragma once

#include <functional>

#include "kwin/KWinWindowList.h"
#include "linux/WindowListApplications.h"

namespace kivrel {

/// The applications of a KDE Plasma session: the windows of the current desktop; raising
/// or bringing a window forward activates it through the script (`Activate`, KWin's
/// active window, which also focuses it). No pictures of windows and no bell.
class KWinApplications : public WindowListApplications {
public:
    /// Activates the window with KWin's id; whether the script found it.
    using Activate = std::function<bool(const std::string& id)>;

    KWinApplications(Activate activate, KWinWindowList& windows)
        : activate_(std::move(activate)), windows_(windows) {}

    /// Activates the window with this number of the window list.
    bool activate(std::uint32_t number) override;

protected:
    std::optional<std::vector<WindowInfo>> allWindows() override { return windows_.allWindows(); }
    std::uint32_t focusedWindow() override { return windows_.focusedWindow(); }

private:
    Activate activate_;
    KWinWindowList& windows_;
};

}  // namespace kivrel
