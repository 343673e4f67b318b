#pragma once

#include <memory>
#include <string>

#include "agent/AgentServices.h"
#include "agent/HeldNotifications.h"
#include "agent/HeldURLEvents.h"
#include "agent/KivrelDelegate.h"
#include "agent/TBXAXAPIEnabler.h"
#include "agent/TBXKeyHandler.h"
#include "agent/TBXURLHandler.h"
#include "agent/TBXWindowController.h"
#include "base/NotificationCenter.h"
#include "model/CrashReportOffer.h"
#include "model/TBXWindowArray.h"
#include "sim/MemoryPreferences.h"
#include "sim/SimAccessibility.h"
#include "sim/SimAlerts.h"
#include "sim/SimAppearance.h"
#include "sim/SimApplication.h"
#include "sim/SimBundles.h"
#include "sim/SimCrashReports.h"
#include "sim/SimDesktop.h"
#include "sim/SimDistributedNotifications.h"
#include "sim/SimFiles.h"
#include "sim/SimHighlightWindow.h"
#include "sim/SimKeyboard.h"
#include "sim/SimLoginItems.h"
#include "sim/SimNotificationBus.h"
#include "sim/SimOverlayDisplay.h"
#include "sim/SimProcesses.h"
#include "sim/SimRunLoop.h"
#include "sim/SimSavePanels.h"
#include "sim/SimSessionInterruptions.h"
#include "sim/SimSound.h"
#include "sim/SimSystemLog.h"
#include "sim/SimSystemPreferences.h"
#include "sim/SimTextMeasurer.h"
#include "sim/SimTrace.h"
#include "sim/SimTutorialWindows.h"
#include "sim/SimURLEvents.h"
#include "sim/SimUpdateChecker.h"
#include "sim/SimWebProbe.h"
#include "sim/SimWindowCapture.h"
#include "sim/SimWorkspace.h"
#include "sim/UsKeyboardLayout.h"

namespace kivrel {

/// The agent's real logic running on a simulated desktop with a virtual clock: the
/// desktop, the keyboard, the bus shared with other simulated processes, and the
/// agent's window model, key handler and controller on top. Tests drive it as a user
/// would and read what happened from the desktop and the trace.
class SimulatedSession {
public:
    /// Where a system-wide installation would put the pane (nothing there by default).
    static constexpr char kSystemPane[] = "/usr/share/kivrel/PreferencePanes/Kivrel.prefPane";
    /// The agent's process once launched: the application "Kivrel".
    static constexpr std::int32_t kAgentPid = SimTutorialWindows::kAgentPid;

    SimulatedSession();
    ~SimulatedSession();

    /// Creates the agent (window model, key handler, controller) and wakes it up.
    /// Set up the desktop and the settings first, or after: the agent reads them anew.
    void startAgent();
    /// Starts the agent as the application starts: the delegate's start-up (crash
    /// reports, version hand-shake, update checker, URL handler, login item, the
    /// announcement) beside the controller, then the end of launching.
    void launchApplication();
    /// Whether the launched agent still runs: a termination it asked for ends it at the
    /// next turn of the run loop (advance the clock), after "applicationWillTerminate".
    bool agentRunning() const { return running_; }

    /// Adds a window at the back of the desktop, with its frame in Kivrel's bottom-left
    /// space, owned by the application with that pid (created when new).
    void addWindow(std::uint32_t number, std::int32_t pid, const std::string& app,
                   const std::string& title, const Rect& frame, std::int32_t layer = 0);
    /// Moves a window to a frame in Kivrel's bottom-left space.
    void moveWindow(std::uint32_t number, const Rect& frame);
    /// Writes a setting as the pane does: stores it and tells the agent.
    void setSetting(const std::string& key, const Value& value);

    /// Holds exactly these modifiers (event flags); logs the selection if it changed.
    void holdModifiers(std::uint32_t flags);
    void press(std::uint16_t keyCode);
    void repeat(std::uint16_t keyCode);
    void release(std::uint16_t keyCode);
    void advance(double seconds);
    /// The session is taken away (locked, asleep, ...) or the mouse used; answers
    /// whether the agent was listening.
    bool interrupt(SessionInterruptions::Kind kind);

    SimRunLoop runLoop;
    SimTrace trace{[this] { return runLoop.elapsed(); }};
    SimDesktop desktop;
    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    MemoryPreferences preferences{store};
    SimKeyboard keyboard{desktop};
    UsKeyboardLayout layout;
    SimAccessibility accessibility{desktop};
    SimProcesses processes{desktop};
    SimWindowCapture capture{desktop};
    SimSound sound;
    SimAlerts alerts;
    SimNotificationBus bus;
    SimDistributedNotifications distributed{bus, "KivrelAgent"};
    SimWorkspace workspace{&desktop};
    SimSystemPreferences systemPreferences{desktop};
    SimHighlightWindow highlight;
    SimBundles bundles;
    SimSystemLog log;
    SimTextMeasurer text;
    SimAppearance appearance;
    SimOverlayDisplay display;
    SimWebProbe web;
    SimSavePanels savePanels;
    SimFiles files;
    SimTutorialWindows tutorial{desktop};
    SimSessionInterruptions interruptions;
    SimLoginItems loginItems;
    SimApplication application;
    SimUpdateChecker updater{"https://kivrel.org/releases/feed_beta.json"};
    SimURLEvents urlEvents;
    // What the agent's logic hears: notices and addresses held while an alert is up.
    HeldNotifications heldNotices{distributed, runLoop};
    HeldURLEvents heldURLEvents{urlEvents, runLoop};
    SimCrashReports crashReports;
    NotificationCenter center;

    AgentServices services();
    std::unique_ptr<TBXWindowArray> windows;
    std::unique_ptr<TBXKeyHandler> keyHandler;
    std::unique_ptr<TBXWindowController> controller;
    std::unique_ptr<KivrelDelegate> delegate;
    std::unique_ptr<TBXURLHandler> urlHandler;
    std::unique_ptr<CrashReportOffer> crashReportOffer;
    /// The guide to switching on access, made with the agent.
    std::unique_ptr<TBXAXAPIEnabler> accessGuide;

private:
    void makeAccessGuide();
    void noteSelection();
    std::uint32_t lastSelection_ = 0;
    bool lastActive_ = false;
    bool lastPersistent_ = false;
    bool running_ = false;
    void endAgent();
};

}  // namespace kivrel
