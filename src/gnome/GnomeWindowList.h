#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "gnome/GnomeRecords.h"
#include "gnome/GnomeShell.h"
#include "platform/Screens.h"
#include "platform/WindowList.h"

namespace kivrel {

/// The windows and screens of a GNOME session, from the extension's `ListWindows` and
/// `ListMonitors` (see `GnomeRecords` for the mapping). The shell's 64-bit window ids
/// get numbers of the agent's, kept for the session. Windows of the agent's own that
/// take no part in a selection (its overlay) are left out.
class GnomeWindowList : public WindowList, public Screens {
public:
    using Exclude = std::function<bool(const WindowInfo&)>;
    GnomeWindowList(GnomeShell& shell, Exclude exclude)
        : shell_(shell), exclude_(std::move(exclude)) {}

    std::optional<std::vector<WindowInfo>> copyWindowInfo(std::uint32_t options,
                                                          std::uint32_t relativeToWindow) override;
    /// The shell does not say which window has the focus; its front window has it.
    std::uint32_t focusedWindow() override { return 0; }

    float mainScreenHeight() override;
    std::vector<Rect> screenFrames() override;

    /// What a selection reads several times is asked once per turn of the event loop.
    void newTurn() {
        windows_.reset();
        monitors_.reset();
    }

    /// Every window of the current workspace, front to back; nothing when the shell does
    /// not answer.
    std::optional<std::vector<WindowInfo>> allWindows();
    /// The monitors, the primary one first.
    std::vector<GnomeMonitorRecord> monitors();
    /// The shell's id of a window of the list; 0 for none.
    std::uint64_t idOf(std::uint32_t number) const;

private:
    std::uint32_t numberOf(std::uint64_t id);

    GnomeShell& shell_;
    Exclude exclude_;
    std::optional<std::vector<WindowInfo>> windows_;
    std::optional<std::vector<GnomeMonitorRecord>> monitors_;
    std::map<std::uint64_t, std::uint32_t> numbers_;
    std::map<std::uint32_t, std::uint64_t> ids_;
};

}  // namespace kivrel
