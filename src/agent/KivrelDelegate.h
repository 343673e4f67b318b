#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Bundles.h"
#include "platform/DistributedNotifications.h"
#include "platform/LoginItems.h"
#include "platform/Preferences.h"
#include "platform/SystemLog.h"
#include "platform/UpdateChecker.h"

namespace kivrel {

/// The services the application delegate uses.
struct DelegateServices {
    Preferences& preferences;
    DistributedNotifications& distributed;
    Bundles& bundles;
    LoginItems& loginItems;
    Application& application;
    UpdateChecker& updater;
    Accessibility& accessibility;
    SystemLog& log;
};

/// The agent as an application: what happens between the start of the process and the
/// keyboard taking over, the agent's login item, the version hand-shake with the pane
/// that carries it, the update checker's set-up, and the agent's end.
///
/// The pane's bundle holds the agent's: the pane is the agent's bundle path with its
/// last three components removed. When the pane is updated, the agent on disk is newer
/// than the running one; the hand-shake then restarts it through the pane's launcher.
class KivrelDelegate : public UpdateCheckerDelegate {
public:
    /// What the start-up asks of the rest of the agent, in its order.
    struct Hooks {
        /// Offers a report an earlier crash left.
        std::function<void()> checkForCrashReports;
        /// Creates the URL command handler.
        std::function<void()> createURLHandler;
        /// Starts the guide to switching on accessibility access.
        std::function<void()> enableAccessibilityGuide;
    };

    static constexpr double kUpdateCheckInterval = 86400;
    /// The name of the agent's login item, without its extension.
    static constexpr char kLoginItemName[] = "KivrelAgent";
    static constexpr char kLauncherName[] = "launcher";

    KivrelDelegate(const DelegateServices& services, Hooks hooks);
    ~KivrelDelegate() override;
    KivrelDelegate(const KivrelDelegate&) = delete;
    KivrelDelegate& operator=(const KivrelDelegate&) = delete;

    /// Start-up: crash reports, the pane, the version hand-shake, the observers, the
    /// update checker, the URL handler, the login item; announces the agent.
    void init();
    /// The tutorial's request at a first launch, or the accessibility guide.
    void applicationDidFinishLaunching();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    /// Posts "Kivrel Agent Is Terminating". Every way the agent ends runs it once.
    void applicationWillTerminate();

    void compareVersionWithPrefPane();
    void terminateAgent();
    void enableAutoLaunch();
    void disableAutoLaunch();

    std::int32_t loadedVersion() const { return loadedVersion_; }
    void setLoadedVersion(std::int32_t version) { loadedVersion_ = version; }
    const std::string& prefPaneBundle() const { return prefPaneBundle_; }

    // The update checker's callbacks.
    std::string pathToRelaunchForUpdater() override;
    void updaterDidNotFindUpdate() override;
    void updaterDidFindValidUpdate() override;

private:
    void debugLog(const std::string& line);
    std::int32_t versionOnDisk();
    std::string launcherPath() const;
    void setUpUpdateChecker();

    DelegateServices services_;
    Hooks hooks_;
    std::string agentBundle_;
    std::string prefPaneBundle_;
    std::int32_t loadedVersion_ = 0;
    bool terminating_ = false;
    std::vector<DistributedNotifications::Token> observers_;
};

}  // namespace kivrel
