/*
 * Runs the agent's life as an application, from start-up to the notice that it is ending. The
 * constructor records the agent's path and loaded version; init() derives the pane's path,
 * registers the observers and announces the agent, after which notices drive version checks and
 * termination. A restart goes through the launcher inside the pane's bundle, and the agent ends
 * only once that launcher has been started. An update shows because the version on disk is read
 * anew at each comparison with the loaded one.
 */
#include "agent/KivrelDelegate.h"

#include "agent/InstalledPane.h"
#include "agent/TutorialRequest.h"
#include "base/Constants.h"
#include "base/PathNames.h"
#include "model/CommandTable.h"

namespace kivrel {

namespace {

constexpr char kBetaChannel[] = "_beta";
constexpr char kNoUpdateCallback[] = "updaterDidNotFindUpdate";
constexpr char kMemoryDebuggingLine[] =
    "********NSZombieEnabled/NSAutoreleaseFreedObjectCheckEnabled enabled***********";

/// The integer value of a bundle's "CFBundleVersion": a number, or the leading digits
/// of a string; 0 when there is none.
std::int32_t bundleVersion(const Value::Dictionary& info) {
    auto it = info.find("CFBundleVersion");
    if (it == info.end()) return 0;
    if (const std::string* s = it->second.asString()) return intValueOfString(*s);
    return Preferences::integerOf(it->second).value_or(0);
}

std::string withoutEvery(std::string text, const std::string& part) {
    // The search resumes where the text was cut, so adjacent copies go too: "feed_beta_beta.xml"
    // becomes "feed.xml". The part must not be empty, since an empty match would never let the
    // loop end.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

}  // namespace

KivrelDelegate::KivrelDelegate(const DelegateServices& services, Hooks hooks)
    : services_(services), hooks_(std::move(hooks)) {
    // Set before the version is read, because the bundle's information is looked up by this path.
    agentBundle_ = services_.bundles.mainBundlePath();
    // The version the running agent was loaded with: read once, at process start.
    loadedVersion_ = bundleVersion(services_.bundles.infoDictionary(agentBundle_));
}

KivrelDelegate::~KivrelDelegate() {
    // The observers capture this object, so they must be gone before it is.
    for (auto token : observers_) services_.distributed.removeObserver(token);
}

void KivrelDelegate::debugLog(const std::string& line) {
    if (services_.preferences.getBoolean(TBXShouldDebug, TBXKVAppID))
        services_.log.log("Kivrel agent:" + line);
}

void KivrelDelegate::init() {
    if (hooks_.checkForCrashReports) hooks_.checkForCrashReports();
    // Needed before the version check, which builds the launcher's path from it. For example,
    // "/P/A.pane/Contents/Resources/B.app" gives "/P/A.pane".
    prefPaneBundle_ = PathNames::removeLastComponents(agentBundle_, 3);
    compareVersionWithPrefPane();
    DistributedNotifications& d = services_.distributed;
    observers_.push_back(d.addObserver(TBXKVPrefPaneLaunched, std::nullopt,
                                       [this](const auto&) { compareVersionWithPrefPane(); }));
    observers_.push_back(d.addObserver(TBXKVAgentShouldTerminate, std::nullopt,
                                       [this](const auto&) { terminateAgent(); }));
    observers_.push_back(d.addObserver(TBXKVAgentDisableAutoLaunch, std::nullopt,
                                       [this](const auto&) { disableAutoLaunch(); }));
    setUpUpdateChecker();
    if (hooks_.createURLHandler) hooks_.createURLHandler();
    enableAutoLaunch();
    // Announced last, when the observers are registered, so that a listener who answers with a
    // notice finds the agent listening.
    d.post({TBXKVAgentLaunched,
            std::string(TBXKVAgentID),
            {{TBXKVAgentVersion, Value::integer(loadedVersion_)}}});
}

void KivrelDelegate::setUpUpdateChecker() {
    Preferences& prefs = services_.preferences;
    UpdateChecker& updater = services_.updater;
    // Synchronised first so that the choice about automatic checks is read from current
    // preferences.
    prefs.synchronize(TBXKVAppID);
    updater.setAutomaticallyChecksForUpdates(
        prefs.getBoolean(UpdateChecker::kAutomaticChecksKey, TBXKVAppID));
    // The agent always follows the release channel, whatever the pane's feed says.
    updater.setFeedURL(withoutEvery(updater.feedURL(), kBetaChannel));
    prefs.synchronize(TBXKVAppID);
    updater.setUpdateCheckInterval(kUpdateCheckInterval);
    updater.resetUpdateCycle();
    // Attached once the feed and the interval are set, since the callbacks can restart the agent.
    updater.setDelegate(this);
}

void KivrelDelegate::applicationDidFinishLaunching() {
    if (services_.accessibility.isEnabled()) {
        TutorialRequest::postIfNeverClosed(services_.preferences, services_.distributed,
                                           services_.application.currentDate());
    } else if (hooks_.enableAccessibilityGuide) {
        hooks_.enableAccessibilityGuide();
    }
    if (services_.application.hasEnvironmentVariable("NSZombieEnabled") ||
        services_.application.hasEnvironmentVariable("NSAutoreleaseFreedObjectCheckEnabled"))
        services_.log.log(kMemoryDebuggingLine);
}

void KivrelDelegate::applicationWillTerminate() {
    if (terminating_) return;
    // Set before posting, so that a second call, even one made while the notice is being
    // delivered, returns at once.
    terminating_ = true;
    debugLog("    applicationWillTerminate");
    services_.distributed.post({TBXKVAgentIsTerminating, std::string(TBXKVAgentID), {}});
}

std::int32_t KivrelDelegate::versionOnDisk() {
    return bundleVersion(services_.bundles.infoDictionary(agentBundle_));
}

std::string KivrelDelegate::launcherPath() const {
    return prefPaneBundle_ + "/Contents/Resources/" + kLauncherName;
}

void KivrelDelegate::compareVersionWithPrefPane() {
    debugLog("    compareVersionWithPrefPane");
    // Only a strictly newer version leads to a restart: with 12 loaded, 12 on disk returns and 13
    // goes on. A bundle without a version counts as 0 and so does not replace a positive loaded
    // version.
    if (versionOnDisk() <= loadedVersion_) return;
    debugLog("       a new version is available on disk");
    // Ending without a launcher to start the new agent would leave the session with
    // none: the running agent then stays.
    if (!services_.application.launchWithPipe(launcherPath(), {agentBundle_})) {
        debugLog("       the launcher could not be started: " + launcherPath());
        return;
    }
    services_.application.terminate();
}

void KivrelDelegate::terminateAgent() {
    debugLog("    terminateAgent");
    // The login item goes first; otherwise the next login would start the agent again.
    disableAutoLaunch();
    services_.application.terminate();
}

void KivrelDelegate::enableAutoLaunch() {
    debugLog("       enableAutoLaunch: path " + agentBundle_);
    if (!InstalledPane::at(prefPaneBundle_, services_.bundles)) {
        debugLog("         not inside an installed pane: no login item");
        return;
    }
    // Without a snapshot of the list no insertion is attempted.
    if (!services_.loginItems.snapshot()) return;
    debugLog("         Adding agent to LoginItems");
    if (!services_.loginItems.insertLast(agentBundle_))
        debugLog("         the login item could not be written");
}

void KivrelDelegate::disableAutoLaunch() {
    debugLog("       disableAutoLaunch");
    std::optional<std::vector<LoginItem>> items = services_.loginItems.snapshot();
    if (!items) return;
    for (const LoginItem& item : *items) {
        // The extension is dropped before comparing, so "KivrelAgent.app" and "KivrelAgent" both
        // match. The loop does not stop at the first match, so duplicate items are removed as
        // well; it walks its own copy of the list, which removals leave unchanged.
        if (PathNames::removeExtension(item.displayName) != kLoginItemName) continue;
        debugLog("           removing agent from LoginItems");
        services_.loginItems.remove(item);
    }
}

std::string KivrelDelegate::pathToRelaunchForUpdater() {
    return agentBundle_;
}

// Relaunches the agent without comparing versions. If the launcher is absent or cannot be started,
// the running agent stays.
void KivrelDelegate::updaterDidNotFindUpdate() {
    debugLog(std::string("    ") + kNoUpdateCallback);
    const std::string launcher = launcherPath();
    if (!services_.bundles.fileExists(launcher)) {
        debugLog(std::string("    ") + kNoUpdateCallback + " -- couldn't find pathe to launcher");
        return;
    }
    debugLog("    relaunching");
    const bool debug = services_.preferences.getBoolean(TBXShouldDebug, TBXKVAppID);
    // Here the launcher also receives the debug setting as "Yes" or "No"; the version check passes
    // the agent's path alone.
    if (!services_.application.launchWithPipe(launcher, {agentBundle_, debug ? "Yes" : "No"}))
        return;
    services_.application.terminate();
}

void KivrelDelegate::updaterDidFindValidUpdate() {
    // Both outcomes lead to the same relaunch, so the debug log shows the other callback's name
    // here too.
    updaterDidNotFindUpdate();
}

}  // namespace kivrel
