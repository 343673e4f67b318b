/*
 * Wires the simulated parts to one trace and one virtual clock, then builds the agent's objects on
 * top of them. Input and time go in through small methods that change the keyboard, the
 * interruptions or the run loop and then compare the controller's selection with the last one
 * seen, so the trace shows changes only. startAgent() makes the controller and what it needs;
 * launchApplication() calls it first and adds the delegate, whose hooks create or use the
 * remaining helpers. Ending the agent marks its process as stopped but keeps its objects until the
 * session is destroyed.
 */
#include "sim/SimulatedSession.h"

#include "base/Constants.h"

namespace kivrel {

SimulatedSession::SimulatedSession() {
    desktop.setTrace(&trace);
    sound.setTrace(&trace);
    alerts.setTrace(&trace);
    bus.setTrace(&trace);
    workspace.setTrace(&trace);
    display.setTrace(&trace);
    keyboard.setServiced([this] { return !runLoop.inModalMode(); });
    // As the real keyboards do before their loop sleeps: after a modal alert, the taps
    // learn the modifiers held since (a call due now runs once the alert is answered).
    keyboard.setOnHeldBack([this] {
        runLoop.performAfterDelay(&keyboard, "catchUp", 0, [this] { keyboard.catchUp(); });
    });
    // One advance() may run several delayed calls. Looking after each of them logs a selection
    // that comes and goes between two calls, which a single look at the end would miss.
    runLoop.setAfterEachCall([this] { noteSelection(); });
    loginItems.setTrace(&trace);
    savePanels.setTrace(&trace);
    tutorial.setTrace(&trace);
    application.setTrace(&trace);
    updater.setTrace(&trace);
    highlight.setTrace(&trace);
    processes.setTrace(&trace);
    // The answer is true whatever openPane() does, so opening a pane bundle that is not refused
    // succeeds here.
    workspace.setPaneHost([this](const std::string& path) {
        systemPreferences.openPane(path);
        return true;
    });
    // The application ends after the event that asked for it, as a real one does.
    application.setOnTerminate(
        [this] { runLoop.performAfterDelay(this, "terminate", 0, [this] { endAgent(); }); });
}

// The pending "terminate" call captures this session, so it is cancelled first. The controller was
// built on the window array and the key handler and therefore goes before both; the simulated
// parts are members and outlive this body.
SimulatedSession::~SimulatedSession() {
    runLoop.cancelPreviousPerformRequests(this, "terminate");
    urlHandler.reset();
    accessGuide.reset();
    delegate.reset();
    controller.reset();
    keyHandler.reset();
    windows.reset();
}

// The list is matched to the fields by position. The desktop and the files each appear twice
// because one object fills two roles; a change in the order of AgentServices has to be repeated
// here.
AgentServices SimulatedSession::services() {
    return {desktop,       desktop,    preferences, keyboard, layout,     runLoop,
            accessibility, processes,  capture,     sound,    alerts,     heldNotices,
            workspace,     bundles,    log,         text,     appearance, display,
            web,           savePanels, files,       files,    tutorial,   interruptions};
}

void SimulatedSession::startAgent() {
    AgentServices s = services();
    // The window array and the key handler must exist before the controller, which is given both
    // by dereferencing these pointers.
    windows = std::make_unique<TBXWindowArray>(s.windowServices());
    keyHandler = std::make_unique<TBXKeyHandler>(keyboard, runLoop, center);
    controller = std::make_unique<TBXWindowController>(s, *windows, *keyHandler, center);
    controller->awakeFromNib();
    // The guide shows its alerts through the controller, so it is made after it; the controller
    // then gets a callback that leads back to the guide.
    makeAccessGuide();
    controller->setAccessibilityGuide([this] { accessGuide->enableAPI(); });
}

void SimulatedSession::makeAccessGuide() {
    TBXAXAPIEnabler::Services g{accessibility, processes,   processes, workspace, bundles,
                                preferences,   heldNotices, desktop,   desktop,   runLoop,
                                application,   files,       log};
    accessGuide = std::make_unique<TBXAXAPIEnabler>(
        g, highlight,
        [this](const std::string& message, const std::string& information,
               const std::string& button, const std::string& alternate) {
            return controller->displayAlert(message, information, button, alternate);
        },
        Localizer{}, kSystemPane);
}

void SimulatedSession::launchApplication() {
    startAgent();
    // Set before the delegate starts, because endAgent() does nothing while this is false.
    running_ = true;
    // An application already on the desktop under this pid is reused and keeps its name; otherwise
    // one is added. Either way it ends up with the agent's identifier and marked as running.
    SimDesktop::Application& process = desktop.application(kAgentPid)
                                           ? *desktop.application(kAgentPid)
                                           : desktop.addApplication(kAgentPid, "Kivrel");
    process.bundleIdentifier = TBXKVAgentID;
    process.running = true;
    auto alert = [this](const std::string& message, const std::string& information,
                        const std::string& button, const std::string& alternate) {
        return controller->displayAlert(message, information, button, alternate);
    };
    // The delegate's hook dereferences this offer, so it has to exist before the delegate starts
    // up.
    crashReportOffer =
        std::make_unique<CrashReportOffer>(crashReports, preferences, workspace, alert);
    DelegateServices d{preferences, heldNotices, bundles,       loginItems,
                       application, updater,     accessibility, log};
    KivrelDelegate::Hooks hooks;
    hooks.enableAccessibilityGuide = [this] { accessGuide->enableAPI(); };
    hooks.checkForCrashReports = [this] { crashReportOffer->check(); };
    // The URL handler is made when the delegate calls this hook, so the pointer stays null until
    // then. The alert function is captured by value because the hook outlives this method's local
    // variable.
    hooks.createURLHandler = [this, alert] {
        TBXURLHandler::Services u{preferences, heldNotices,   workspace, processes,
                                  bundles,     heldURLEvents, updater,   log};
        urlHandler = std::make_unique<TBXURLHandler>(
            u, [alert](const std::string& m, const std::string& i, const std::string& b) {
                return alert(m, i, b, {});
            });
    };
    delegate = std::make_unique<KivrelDelegate>(d, hooks);
    delegate->init();
    delegate->applicationDidFinishLaunching();
}

// Clearing the flag first makes a second queued termination return at once. The flag also guards
// the delegate, which is null when only startAgent() was called.
void SimulatedSession::endAgent() {
    if (!running_) return;
    running_ = false;
    delegate->applicationWillTerminate();
    if (SimDesktop::Application* process = desktop.application(kAgentPid)) process->running = false;
    trace.add("agent ended");
}

void SimulatedSession::addWindow(std::uint32_t number, std::int32_t pid, const std::string& app,
                                 const std::string& title, const Rect& frame, std::int32_t layer) {
    // The name is used for the application only when the pid is new, but the window carries it in
    // any case. The first owner becomes the active application if none is active yet.
    if (!desktop.application(pid)) desktop.addApplication(pid, app);
    if (desktop.activeApplication() == 0) desktop.setActiveApplication(pid);
    WindowInfo w;
    w.number = number;
    w.ownerPID = pid;
    w.ownerName = app;
    w.title = title;
    // Turns a bottom-left frame into top-left bounds: on a screen 1000 high, y 100 with height 200
    // becomes 1000 - 100 - 200 = 700. moveWindow() must use the same flip.
    w.bounds = {frame.x, desktop.mainScreenHeight() - frame.y - frame.height, frame.width,
                frame.height};
    w.layer = layer;
    desktop.addWindowAtBack(w);
}

void SimulatedSession::moveWindow(std::uint32_t number, const Rect& frame) {
    desktop.moveWindow(number, {frame.x, desktop.mainScreenHeight() - frame.y - frame.height,
                                frame.width, frame.height});
}

// Writes through a second preferences object on the shared store, as another process would.
// Synchronizing comes before the notice, so an agent that reads the settings on hearing it can
// find the new value.
void SimulatedSession::setSetting(const std::string& key, const Value& value) {
    MemoryPreferences pane(store);
    pane.setValue(key, value, TBXKVAppID);
    pane.synchronize(TBXKVAppID);
    SimDistributedNotifications(bus, "Kivrel")
        .post({TBXKVPrefsChanged, std::string(TBXKVAppID), {}});
}

// Logs changes against the last look. Going from window 5 to 5 while active adds nothing, but 5,
// inactive, then 5 again logs a second selection. Becoming inactive is not logged by itself.
// Before the agent is started there is no controller and nothing to compare.
void SimulatedSession::noteSelection() {
    if (!controller) return;
    const bool active = controller->currentlyActive();
    const std::uint32_t selected = controller->currentWindowID();
    if (active && (!lastActive_ || selected != lastSelection_))
        trace.add("selection " + std::to_string(selected) + " \"" +
                  windows->NameForWindowWithID(selected) + "\"");
    const bool persistent = controller->persistentSelection();
    if (persistent && !lastPersistent_) trace.add("persistent selection starts");
    if (!persistent && lastPersistent_)
        trace.add("persistent selection ends: " + controller->persistentEndReason());
    lastActive_ = active;
    lastSelection_ = selected;
    lastPersistent_ = persistent;
}

void SimulatedSession::holdModifiers(std::uint32_t flags) {
    keyboard.setModifiers(flags);
    noteSelection();
}

bool SimulatedSession::interrupt(SessionInterruptions::Kind kind) {
    const bool heard = interruptions.happen(kind);
    noteSelection();
    return heard;
}

void SimulatedSession::press(std::uint16_t keyCode) {
    keyboard.keyDown(keyCode);
    noteSelection();
}

void SimulatedSession::repeat(std::uint16_t keyCode) {
    keyboard.keyRepeat(keyCode);
    noteSelection();
}

void SimulatedSession::release(std::uint16_t keyCode) {
    keyboard.keyUp(keyCode);
    noteSelection();
}

void SimulatedSession::advance(double seconds) {
    runLoop.advance(seconds);
    noteSelection();
}

}  // namespace kivrel
