// The agent's alerts, the way to the preference pane, and where the agent runs from.
#include "agent/TBXWindowController.h"
#include "core/Constants.h"

namespace kivrel {

namespace {

constexpr char kPaneFolderName[] = "PreferencePanes";

std::string lastComponent(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parentFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

int TBXWindowController::displayAlertwitheMessage(const std::string& message,
                                                  const std::string& information,
                                                  const std::optional<std::string>& suppressionKey,
                                                  const std::optional<std::string>& helpAnchor,
                                                  const std::optional<std::string>& buttonText,
                                                  const std::optional<std::string>& alternateText) {
    Preferences& prefs = services_.preferences;
    if (suppressionKey) {
        std::optional<Value> silenced = prefs.copyValue(*suppressionKey, TBXKVAppID);
        if (silenced && silenced->asBoolean() == std::optional<bool>(true)) return 0;
    }
    services_.processes.activateAgent();
    AlertRequest request;
    request.message = message;
    request.information = information;
    request.showsSuppression = suppressionKey.has_value();
    request.helpAnchor = helpAnchor;
    request.iconPath = pathToPrefPane_ + "/Contents/Resources/Kivrel.icns";
    if (buttonText) request.buttons.push_back(*buttonText);
    if (alternateText) request.buttons.push_back(*alternateText);
    AlertResponse response;
    {
        // Keys and timed calls wait until the alert is answered.
        ModalMode modal(services_.runLoop);
        response = services_.alerts.runModal(request);
    }
    if (suppressionKey && response.suppressionChecked) {
        prefs.setValue(*suppressionKey, Value::boolean(true), TBXKVAppID);
        prefs.synchronize(TBXKVAppID);
    }
    return response.result;
}

void TBXWindowController::launchPrefs() {
    prefsPaneOpened_ = true;
    services_.workspace.openFile(pathToPrefPane_);
}

bool TBXWindowController::isRunningFromPrefPane() {
    const std::string& pane = pathToPrefPane_;
    if (pane.empty() || !services_.bundles.fileExists(pane)) return false;
    return lastComponent(parentFolder(pane)) == kPaneFolderName;
}

}  // namespace kivrel
