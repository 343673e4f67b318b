#pragma once

#include <memory>

#include "pane/TBXKivrelPreferencePane.h"
#include "sim/SimHelpViewer.h"
#include "sim/SimPaneView.h"
#include "sim/SimPreferencesHost.h"
#include "sim/SimulatedSession.h"

namespace kivrel {

/// Kivrel's pane in the simulated settings host, beside the simulated agent: both share
/// the desktop, the settings store and the notice bus. Starting the agent's bundle
/// launches the agent's real logic on the desktop (as the process "Kivrel", pid 900) on
/// the next turn of the run loop, as a launch in the background does.
class SimPaneSession {
public:
    static constexpr char kAgentBundle[] =
        "/home/user/.local/share/kivrel/PreferencePanes/Kivrel.prefPane/Contents/Resources/"
        "KivrelAgent.app";

    SimPaneSession();
    ~SimPaneSession();

    /// Makes the pane and runs its life cycle as the host opens it: creation, view
    /// loaded, will select, did select.
    void openPane();
    /// The same in two steps, for a view of the test's own: the creation (false when
    /// the pane refused the bundle), then the rest with that view.
    bool createPane();
    void showPane(PaneView& paneView);
    /// The host asks to leave the pane; when allowed, the pane is unselected.
    int closePane();
    /// The user clicks the agent's on/off button.
    void clickAgentButton();
    void advance(double seconds) { agent.advance(seconds); }
    /// Writes a setting of the domain as another program does (synchronised).
    void store(const std::string& key, std::optional<Value> value);
    /// A setting of the domain as another program reads it.
    std::optional<Value> stored(const std::string& key);

    SimulatedSession agent;
    MemoryPreferences preferences{agent.store};
    SimDistributedNotifications distributed{agent.bus, "Kivrel"};
    SimPreferencesHost host;
    SimHelpViewer help{preferences, TBXKivrelPreferencePane::kHelpDomain};
    SimUpdateChecker updater{"https://kivrel.org/releases/feed_beta.json"};
    SimCrashReports crashReports;
    SimApplication application;
    SimPaneView view;
    std::unique_ptr<TBXKivrelPreferencePane> pane;
};

}  // namespace kivrel
