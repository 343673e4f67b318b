#pragma once

#include <cstdint>
#include <string>

#include "base/Rect.h"
#include "sim/SimDesktop.h"

namespace kivrel {

/// The settings host on the simulated desktop, application "System Preferences": one
/// window titled with the pane it shows. Opening a pane bundle starts it when needed,
/// shows the pane and brings it in front as the active application.
class SimSystemPreferences {
public:
    static constexpr std::int32_t kPid = 800;
    static constexpr std::uint32_t kWindow = 801;
    /// The window's top-left frame when it first opens.
    static constexpr Rect kFirstFrame{100, 50, 668, 400};

    explicit SimSystemPreferences(SimDesktop& desktop) : desktop_(desktop) {}

    /// Opens the pane bundle at that path ("…/UniversalAccessPref.prefPane" shows
    /// "Universal Access", "…/Kivrel.prefPane" shows "Kivrel").
    void openPane(const std::string& path);
    /// The user picks another pane in the host's window.
    void showPane(const std::string& title);
    bool isRunning() const;
    /// The title of the pane on show; empty when the host does not run.
    std::string paneShown() const;

private:
    void launch();

    SimDesktop& desktop_;
};

}  // namespace kivrel
