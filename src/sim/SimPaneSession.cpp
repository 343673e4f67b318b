/*
 * Joins one pane to a simulated agent and drives it through the calls a settings host makes. The
 * constructor connects the traces, the launcher and the view's tab callback. createPane must
 * succeed before showPane, clickAgentButton or closePane, as these use `pane` without a null test.
 * The settings written by store and read by stored meet in the agent's store.
 */
#include "sim/SimPaneSession.h"

#include "base/Constants.h"

namespace kivrel {

SimPaneSession::SimPaneSession() {
    host.setTrace(&agent.trace);
    help.setTrace(&agent.trace);
    application.setTrace(&agent.trace);
    help.addBook(TBXKVAppID, "Kivrel Help");
    agent.bundles.addFile(std::string(SimBundles::kInstalledPane) + "/Contents/Resources/launcher");
    // Gives the pid before the agent runs: the launch itself waits for the run loop to advance.
    // Another bundle, or an agent already running, gives no pid.
    agent.workspace.setLauncher([this](const std::string& bundle) -> std::optional<std::int32_t> {
        if (bundle != kAgentBundle || agent.agentRunning()) return std::nullopt;
        // Started in the background: it runs from the next turn of the run loop.
        agent.runLoop.performAfterDelay(this, "launchAgent", 0, [this] {
            // Two launches asked for before the loop turns both pass the test above, so the state
            // is tested again when the call runs.
            if (!agent.agentRunning()) agent.launchApplication();
        });
        return SimulatedSession::kAgentPid;
    });
    view.setTabChanged([this](int index) {
        // The view may change tabs while no pane exists, as before createPane or after it failed.
        if (pane) pane->tabViewDidSelectTabViewItem(index);
    });
}

SimPaneSession::~SimPaneSession() {
    pane.reset();
}

void SimPaneSession::openPane() {
    if (createPane()) showPane(view);
}

bool SimPaneSession::createPane() {
    TBXKivrelPreferencePane::Services s{preferences,   distributed,      agent.processes,
                                        agent.layout,  agent.appearance, agent.workspace,
                                        agent.bundles, agent.files,      application,
                                        agent.runLoop, agent.alerts,     agent.sound,
                                        agent.log,     agent.web,        help,
                                        updater,       crashReports,     host};
    TBXKivrelPreferencePane::initialize(preferences, agent.log);
    // The new pane is built before the assignment destroys an earlier one, so both exist for a
    // moment.
    pane = std::make_unique<TBXKivrelPreferencePane>(s);
    if (pane->initWithBundle(SimBundles::kInstalledPane)) return true;
    // A refused pane is dropped, so `pane` is null whenever this returns false.
    pane.reset();
    return false;
}

void SimPaneSession::showPane(PaneView& paneView) {
    pane->setView(&paneView);
    pane->mainViewDidLoad();
    pane->willSelect();
    pane->didSelect();
}

// The pane object stays in either case: any answer but NSUnselectNow leaves it selected, and the
// caller gets the answer to tell which happened.
int SimPaneSession::closePane() {
    const int answer = pane->shouldUnselect();
    if (answer == TBXKivrelPreferencePane::NSUnselectNow) pane->didUnselect();
    return answer;
}

void SimPaneSession::store(const std::string& key, std::optional<Value> value) {
    preferences.setValue(key, std::move(value), TBXKVAppID);
    preferences.synchronize(TBXKVAppID);
}

std::optional<Value> SimPaneSession::stored(const std::string& key) {
    // Reads through a new object, so the answer comes from the agent's store and not from what
    // `preferences` itself may hold.
    MemoryPreferences other(agent.store);
    return other.copyValue(key, TBXKVAppID);
}

void SimPaneSession::clickAgentButton() {
    // The button changes its state, then sends its action.
    view.buttonOn = !view.buttonOn;
    pane->toggleAgent(view.buttonOn ? 1 : 0);
}

}  // namespace kivrel
