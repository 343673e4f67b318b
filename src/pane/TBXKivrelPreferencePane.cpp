// The pane's life in the settings host and its control of the agent.
#include "pane/TBXKivrelPreferencePane.h"

#include "base/Constants.h"
#include "base/ValueConversions.h"
#include "model/CommandTable.h"

namespace kivrel {

namespace {

constexpr char kAgentApp[] = "KivrelAgent.app";
constexpr char kLauncher[] = "launcher";
constexpr char kCredits[] = "Credits.html";
constexpr char kCopyrightPlaceholder[] = "<<copyright>>";
constexpr char kBetaChannel[] = "_beta";
constexpr double kUpdateCheckInterval = 86400.0;

// Reads a number that may be stored as text or as a numeric value. A missing key, or a value that
// integerOf cannot convert, gives 0, so an absent version never counts as newer than a positive
// one.
std::int32_t integerValue(const Value::Dictionary& values, const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) return 0;
    if (const std::string* s = it->second.asString()) return intValueOfString(*s);
    return Preferences::integerOf(it->second).value_or(0);
}

std::string replacingEvery(std::string text, const std::string& part, const std::string& by) {
    // The search resumes after the inserted text, so a replacement that itself contains the part
    // is not replaced again. The part must not be empty, since an empty one matches at every
    // position and the loop would not end.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + by.size()))
        text.replace(at, part.size(), by);
    return text;
}

}  // namespace

TBXKivrelPreferencePane::TBXKivrelPreferencePane(const Services& services, Localizer localize)
    : services_(services), localize_(std::move(localize)) {}

TBXKivrelPreferencePane::~TBXKivrelPreferencePane() {
    // Delayed calls and observers capture this object, so they are withdrawn before it goes away.
    // The selector names must equal those given to performAfterDelay, or the cancelling misses
    // them.
    for (const char* selector : {"relaunch", "clickModifierMatrix", "modifierOnAgain"})
        services_.runLoop.cancelPreviousPerformRequests(this, selector);
    for (auto token : observers_) services_.distributed.removeObserver(token);
    if (tutorialObserver_) local_.removeObserver(*tutorialObserver_);
}

void TBXKivrelPreferencePane::initialize(Preferences& preferences, SystemLog& log) {
    if (preferences.getBoolean(TBXShouldDebug, TBXKVAppID)) log.log("Kivrel prefPane: initialize");
}

void TBXKivrelPreferencePane::debugLog(const std::string& line) {
    if (services_.preferences.getBoolean(TBXShouldDebug, TBXKVAppID)) services_.log.log(line);
}

std::string TBXKivrelPreferencePane::localized(const std::string& text) const {
    return localizedText(localize_, text);
}

std::string TBXKivrelPreferencePane::resourcePath(const std::string& name) const {
    return bundlePath_ + "/Contents/Resources/" + name;
}

bool TBXKivrelPreferencePane::initWithBundle(const std::string& bundlePath) {
    debugLog("Kivrel prefPane: initWithBundle");
    // Refused before anything is registered or stored, so a failed call leaves no observers
    // behind.
    if (bundlePath.empty() || !services_.bundles.fileExists(bundlePath)) return false;
    bundlePath_ = bundlePath;
    // Crashes of the host and of the agent leave their reports in one folder; each is
    // offered once, by whichever program starts first.
    crashReportOffer_ = std::make_unique<CrashReportOffer>(
        services_.crashReports, services_.preferences, services_.workspace,
        [this](const std::string& message, const std::string& information,
               const std::string& button, const std::string& alternate) {
            AlertRequest request;
            request.message = message;
            request.information = information;
            request.buttons = {button, alternate};
            return services_.alerts.runModal(request).result;
        });
    crashReportOffer_->check();
    // Kept as the description of the bundle as loaded. mainViewDidLoad asks for the dictionary
    // again and compares the two versions.
    infoDictionary_ = services_.bundles.infoDictionary(bundlePath_);

    DistributedNotifications& d = services_.distributed;
    observers_.push_back(
        d.addObserver(TBXPrefPaneToTab, std::nullopt, [this](const auto& n) { switchToTab(n); }));
    observers_.push_back(d.addObserver(TBXKVAgentLaunched, std::nullopt,
                                       [this](const auto& n) { setAgentVisualsOn(&n); }));
    observers_.push_back(d.addObserver(TBXKVPrefPaneLaunchAgent, std::nullopt,
                                       [this](const auto&) { startAgent(); }));
    observers_.push_back(d.addObserver(TBXKVAgentIsTerminating, std::nullopt,
                                       [this](const auto&) { setAgentVisualsOff(); }));
    // Only the agent's change notices: the pane's own carry the pane's identifier.
    observers_.push_back(d.addObserver(TBXKVPrefsChanged, std::string(TBXKVAgentID),
                                       [this](const auto&) { updatePreferences(); }));

    helpAnchors_ = {"activate", "movement", "action", "updates", "ordering", "alerts", "alerts",
                    "alerts",   "alerts",   "alerts", "other",   "",         "access"};
    setUpUpdateChecker();
    // Posted once the observers are in place, so that an answer to this notice finds them
    // registered.
    d.post({TBXKVPrefPaneLaunched, std::string(TBXKVAppID), {}});
    return true;
}

void TBXKivrelPreferencePane::setUpUpdateChecker() {
    UpdateChecker& updater = services_.updater;
    updater.setAutomaticallyChecksForUpdates(
        services_.preferences.getBoolean(UpdateChecker::kAutomaticChecksKey, TBXKVAppID));
    // Drops each "_beta" from the feed address: a name such as "feed_beta.xml" becomes "feed.xml".
    // The update cycle is reset last, after the switch, the feed and the interval have been set.
    updater.setFeedURL(replacingEvery(updater.feedURL(), kBetaChannel, ""));
    updater.setUpdateCheckInterval(kUpdateCheckInterval);
    updater.resetUpdateCycle();
}

void TBXKivrelPreferencePane::mainViewDidLoad() {
    Preferences& prefs = services_.preferences;
    // Presence is what counts: any stored value, even false, skips this restart of the agent.
    if (!prefs.copyValue(TBXFirstLaunch, TBXKVAppID)) {
        stopAgent();
        startAgent();
    }
    if (view_)
        view_->setAutoUpdate(prefs.getBoolean(UpdateChecker::kAutomaticChecksKey, TBXKVAppID));
    RegisterMyHelpBook();

    // Compares the bundle as it is now with the one read by initWithBundle. If version 41 was
    // loaded and 42 is now installed, the host is relaunched to pick up the new one; equal or
    // lower versions change nothing.
    const std::int32_t installed =
        integerValue(services_.bundles.infoDictionary(bundlePath_), "CFBundleVersion");
    loadedVersion_ = integerValue(infoDictionary_, "CFBundleVersion");
    if (installed > loadedVersion_)
        services_.runLoop.performAfterDelay(this, "relaunch", 0, [this] { relaunch(); });

    if (!view_) return;
    view_->setAppName(ValueConversions::stringFor(infoDictionary_, "CFBundleExecutable"));
    std::string version = localized("Version %@ (%@)");
    // Each turn fills the first placeholder still present, so the short version goes in first and
    // the bundle version second: "Version 1.2 (34)". A translation with fewer placeholders simply
    // shows fewer values.
    for (const char* key : {"CFBundleShortVersionString", "CFBundleVersion"}) {
        const auto at = version.find("%@");
        if (at != std::string::npos)
            version.replace(at, 2, ValueConversions::stringFor(infoDictionary_, key));
    }
    view_->setVersion(version);
    loadCredits();
}

void TBXKivrelPreferencePane::loadCredits() {
    std::string copyright =
        localized(ValueConversions::stringFor(infoDictionary_, "NSHumanReadableCopyright"));
    // Keeps the text before the first comma. Without a comma, find returns npos and substr keeps
    // the whole text.
    copyright = copyright.substr(0, copyright.find(','));
    const std::optional<std::string> credits = services_.files.readFile(resourcePath(kCredits));
    // If the credits file cannot be read, the view gets empty text.
    view_->setCredits(replacingEvery(credits.value_or(""), kCopyrightPlaceholder, copyright));
}

void TBXKivrelPreferencePane::willSelect() {
    debugLog("Kivrel prefPane: willSelect");
    // Comes first because it refills keyCodes_, which the duplicate check reads, and the modifier
    // mask.
    readUserPrefs();
    updateAgentVisuals();
    // Re-saves the modifiers, refreshes the marks and raises the conflict alert if needed.
    services_.runLoop.performAfterDelay(this, "clickModifierMatrix", 0,
                                        [this] { updateButtonStates(0u); });
}

void TBXKivrelPreferencePane::didSelect() {
    debugLog("Kivrel prefPane: didSelect");
    PreferencesHost& host = services_.host;
    const Rect window = host.windowFrame();
    const float panelHeight = host.colorPanelHeight();
    // Puts the panel 10 to the right of the window and centres it vertically. A window at (50,
    // 100) of 700 by 600 with a panel 400 high gives (760, 200).
    host.setColorPanelOrigin(
        {window.x + window.width + 10.0f, window.y + (window.height - panelHeight) * 0.5f});
}

int TBXKivrelPreferencePane::shouldUnselect() {
    bool conflicts = false;
    // Only the movement keys, 0 to 4, are asked about, but each is compared with the whole key
    // list. A movement key shared with another command therefore counts, while two other commands
    // sharing a key do not hold the pane back.
    for (int i = 0; i <= 4; ++i) conflicts = conflicts || hotKeyIsDuplicateAtIndex(i);
    if (!conflicts) return NSUnselectNow;
    AlertRequest request;
    request.message = localized("Quit while key conflicts exist?");
    request.information = localized(
        "The marked keys have multiple actions assigned to them. Quitting may cause "
        "unpredictable Kivrel behavior.");
    // The order matters: "Quit" is the first button, and the answer is compared with
    // kAlertFirstButtonReturn below.
    request.buttons = {localized("Quit"), localized("Cancel")};
    request.helpAnchor = "closeDialog";
    request.showHelp = [this] { services_.help.openHelpAnchor("closeDialog", helpBook()); };
    request.iconPath = resourcePath("Kivrel.svg");
    AlertResponse answer;
    {
        // Lives only for this block, so the modal mode ends before the answer is acted on.
        ModalMode modal(services_.runLoop);
        answer = services_.alerts.runModal(request);
    }
    if (answer.result == kAlertFirstButtonReturn) return NSUnselectNow;
    // Brings up the tab with the movement keys, where the conflict can be resolved.
    if (view_) view_->selectTab(kKeysTab);
    return NSUnselectCancel;
}

void TBXKivrelPreferencePane::didUnselect() {
    if (view_ && view_->selectedTab() == kKeysTab) view_->whitenMovementKeyFields();
    // Also carries slider changes to the agent, since changeSlider stores its value without
    // posting a notice.
    syncPrefsAndNotifyAgent();
}

std::optional<std::int32_t> TBXKivrelPreferencePane::agentPSN() {
    return services_.processes.processWithBundleIdentifier(TBXKVAgentID);
}

// Returns true if the agent already runs or was launched now. The bundle is checked first, so a
// missing agent bundle gives false even while an agent is running.
bool TBXKivrelPreferencePane::startAgent() {
    debugLog("Kivrel prefPane: startAgent");
    const std::string agent = resourcePath(kAgentApp);
    if (!services_.bundles.fileExists(agent)) {
        services_.log.log("TBXKivrelPreferencePane: No path found for Kivrel.agent");
        return false;
    }
    // Keeps a second copy from being launched.
    if (agentPSN()) return true;
    std::optional<std::int32_t> launched = services_.workspace.launchApplication(agent);
    if (!launched) {
        services_.log.log("TBXKivrelPreferencePane: Can't Launch Kivrel.agent");
        return false;
    }
    launchedAgent_ = launched;
    return true;
}

void TBXKivrelPreferencePane::stopAgent() {
    debugLog("Kivrel prefPane: stopAgent");
    // Only asks the agent to quit and does not wait for it. The form changes when the agent's
    // terminating notice arrives and calls setAgentVisualsOff.
    services_.distributed.post({TBXKVAgentShouldTerminate, std::string(TBXKVAppID), {}});
}

void TBXKivrelPreferencePane::relaunch() {
    debugLog("Kivrel prefPane: relaunch");
    const std::string launcher = resourcePath(kLauncher);
    if (!services_.bundles.fileExists(launcher)) {
        debugLog("Kivrel prefPane: relaunch -- no path found for launcher");
        // Without the launcher nothing could bring the host back, so it is left running.
        return;
    }
    debugLog("Kivrel prefPane: relaunch -- path found");
    const bool debugging = services_.preferences.getBoolean(TBXShouldDebug, TBXKVAppID);
    // The launcher must be started before the host ends, because this code runs inside the host.
    // It receives the bundle path and "Yes" or "No" for debugging.
    services_.application.launchWithPipe(launcher, {bundlePath_, debugging ? "Yes" : "No"});
    services_.host.terminate();
}

void TBXKivrelPreferencePane::toggleAgent(int buttonState) {
    // Every state other than 1 asks the agent to stop.
    if (buttonState == 1)
        startAgent();
    else
        stopAgent();
}

void TBXKivrelPreferencePane::setAgentVisualsOn(const DistributedNotification* notification) {
    debugLog("Kivrel prefPane: setAgentVisualsOn");
    // updateAgentVisuals passes null, which gives version 0 and so never starts a relaunch. A
    // notice from the agent may carry its version; one higher than the loaded pane's means that
    // the pane is out of date.
    const std::int32_t version =
        notification ? integerValue(notification->userInfo, TBXKVAgentVersion) : 0;
    if (version > loadedVersion_) relaunch();
    // Posted before the view is checked, so local observers hear of the launch even when there is
    // no form.
    local_.post(TBXKVAgentLaunched);
    if (!view_) return;
    view_->setAgentButtonState(true);
    view_->setAgentStatus(localized("Kivrel Enabled"), false);
}

void TBXKivrelPreferencePane::setAgentVisualsOff() {
    debugLog("Kivrel prefPane: setAgentVisualsOff");
    if (!view_) return;
    view_->setAgentButtonState(false);
    view_->setAgentStatus(localized("Kivrel Disabled"), true);
}

void TBXKivrelPreferencePane::updateAgentVisuals() {
    if (agentPSN())
        setAgentVisualsOn(nullptr);
    else
        setAgentVisualsOff();
}

void TBXKivrelPreferencePane::syncPrefsAndNotifyAgent() {
    // The settings are written out before the notice goes out, so that the agent finds the new
    // values when it reads them. The notice carries the pane's identifier, while updatePreferences
    // is registered for the agent's. This matters because readUserPrefs ends with this call and
    // would otherwise set itself off again.
    services_.preferences.synchronize(TBXKVAppID);
    services_.distributed.post({TBXKVPrefsChanged, std::string(TBXKVAppID), {}});
}

void TBXKivrelPreferencePane::updatePreferences() {
    readUserPrefs();
}

bool TBXKivrelPreferencePane::hotKeyIsDuplicateAtIndex(int index) const {
    // An index outside the list is no duplicate, which also covers the time before readUserPrefs
    // has filled the list.
    if (index < 0 || static_cast<std::size_t>(index) >= keyCodes_.size()) return false;
    // With the codes {48, 50, 48}, indices 0 and 2 are duplicates and index 1 is not. The key's
    // own position is skipped, or every key would match itself.
    for (std::size_t j = 0; j < keyCodes_.size(); ++j)
        if (j != static_cast<std::size_t>(index) && keyCodes_[j] == keyCodes_[index]) return true;
    return false;
}

void TBXKivrelPreferencePane::displayAlertwitheMessage(
    const std::string& message, const std::string& information,
    const std::optional<std::string>& suppressionKey,
    const std::optional<std::string>& helpAnchor) {
    Preferences& prefs = services_.preferences;
    if (suppressionKey) {
        std::optional<Value> silenced = prefs.copyValue(*suppressionKey, TBXKVAppID);
        // Only a stored true silences the alert; false or a value that is not a boolean still lets
        // it show.
        if (silenced && silenced->asBoolean() == std::optional<bool>(true)) return;
    }
    AlertRequest request;
    request.message = message;
    request.information = information;
    request.showsSuppression = suppressionKey.has_value();
    request.helpAnchor = helpAnchor;
    if (helpAnchor)
        request.showHelp = [this, anchor = *helpAnchor] {
            // The anchor was copied into the closure, because the caller's string may be gone when
            // help is asked for.
            services_.help.openHelpAnchor(anchor, helpBook());
        };
    request.iconPath = resourcePath("Kivrel.svg");
    // The key is captured by value because the answer may come after this method has returned.
    services_.alerts.beginSheet(request, [this, suppressionKey](const AlertResponse& answer) {
        // The choice is stored only if the alert offered suppression and the box was ticked.
        if (!suppressionKey || !answer.suppressionChecked) return;
        services_.preferences.setValue(*suppressionKey, Value::boolean(true), TBXKVAppID);
        syncPrefsAndNotifyAgent();
    });
}

}  // namespace kivrel
