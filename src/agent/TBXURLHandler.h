#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Localizer.h"
#include "platform/Bundles.h"
#include "platform/DistributedNotifications.h"
#include "platform/Preferences.h"
#include "platform/Processes.h"
#include "platform/SystemLog.h"
#include "platform/URLEvents.h"
#include "platform/UpdateChecker.h"
#include "platform/Workspace.h"

namespace kivrel {

/// The agent's URL commands: kivrel:/beep, kivrel:/hide-hud, kivrel:/displayPrefTab/TAB
/// and the others change a setting (and say so in an alert), open the pane at a tab,
/// ask for the tutorial or for an update check.
class TBXURLHandler {
public:
    /// Shows a modal alert with one button; answers the button pressed.
    using AlertFunction = std::function<int(
        const std::string& message, const std::string& information, const std::string& button)>;

    struct Services {
        Preferences& preferences;
        DistributedNotifications& distributed;
        Workspace& workspace;
        Processes& processes;
        Bundles& bundles;
        URLEvents& urlEvents;
        UpdateChecker& updater;
        SystemLog& log;
    };

    /// Longer addresses are no command of ours: they get the unknown-URL alert.
    static constexpr std::size_t kMaxURLLength = 4096;

    /// Registers the agent as the handler of its scheme (the agent's display name) and
    /// starts taking the addresses that arrive.
    TBXURLHandler(const Services& services, AlertFunction alert, Localizer localize = {});
    ~TBXURLHandler();
    TBXURLHandler(const TBXURLHandler&) = delete;
    TBXURLHandler& operator=(const TBXURLHandler&) = delete;

    /// The process's one handler, made on the first call with the arguments given;
    /// later calls answer it and ignore them. Nothing before it was made.
    static TBXURLHandler* sharedTBXURLHandler(const Services* services = nullptr,
                                              AlertFunction alert = {}, Localizer localize = {});

    /// Handles one address as the desktop delivered it.
    void getUrl(const std::string& url);

    // The command steps.
    void showTutorial();
    void setDebugTo(bool on);
    void setBeepTo(bool on);
    void setShouldHideHUDTo(bool hide);
    void setShouldShowContentTo(bool show);
    void displayDialogForSettingAndStatus(const std::string& setting, bool on);
    void displayUnknownURLDialog();
    void openPrefsToTab();
    void syncPrefsAndNotifyPrefPane();

    const std::string& pathToPrefPane() const { return pathToPrefPane_; }
    const std::optional<std::string>& tabIdentifier() const { return tabIdentifier_; }
    /// The scheme the handler registered (the agent's display name, in lower case).
    const std::string& scheme() const { return scheme_; }

    /// The address as a path: runs of slashes made one, "." components dropped, no
    /// trailing slash.
    static std::string standardizedPath(const std::string& url);
    /// Percent escapes decoded as UTF-8; nothing when an escape is malformed or the
    /// result is not UTF-8.
    static std::optional<std::string> decodedPercentEscapes(const std::string& text);

private:
    void debugLog(const std::string& line);
    std::string localized(const std::string& text) const;
    void displayPrefTab();
    void storeSetting(const char* key, bool value);
    bool runCommand(const std::string& word);

    Services services_;
    AlertFunction alert_;
    Localizer localize_;
    std::string pathToPrefPane_;
    std::string scheme_;
    std::optional<std::string> tabIdentifier_;
    std::optional<DistributedNotifications::Token> paneLaunchObserver_;
};

}  // namespace kivrel
