// The agent's alerts, the way to the preference pane, and where the agent runs from.
#include <cctype>
#include <cstring>

#include "agent/InstalledPane.h"
#include "agent/TBXWindowController.h"
#include "base/Constants.h"
#include "base/PathNames.h"
#include "base/ValueConversions.h"
#include "model/WebPage.h"

namespace kivrel {

namespace {}  // namespace

// Blocks until the alert is answered and returns the panel's result. A stored true under
// suppressionKey returns 0 with nothing shown; a missing value, or one that does not read as true,
// lets the alert appear.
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
    // Comes after the suppression check, so a silenced alert does not bring the agent forward.
    services_.processes.activateAgent();
    AlertRequest request;
    request.message = message;
    request.information = information;
    request.showsSuppression = suppressionKey.has_value();
    request.helpAnchor = helpAnchor;
    // The address is built now and copied into the callback, which also holds this: the controller
    // must outlive the request.
    if (helpAnchor)
        request.showHelp = [this, url = helpURLForAnchor(*helpAnchor)] {
            services_.workspace.openURL(url);
        };
    // The product's icon as the pane bundle holds it (a scalable picture).
    request.iconPath = pathToPrefPane_ + "/Contents/Resources/Kivrel.svg";
    // The order decides the button positions. With neither text given the list stays empty, as
    // when launchURL reports a failure.
    if (buttonText) request.buttons.push_back(*buttonText);
    if (alternateText) request.buttons.push_back(*alternateText);
    AlertResponse response;
    {
        // Keys and timed calls wait until the alert is answered.
        ModalMode modal(services_.runLoop);
        response = services_.alerts.runModal(request);
    }
    // The tick is stored whichever button ended the alert, and synchronized at once so that the
    // next call finds it.
    if (suppressionKey && response.suppressionChecked) {
        prefs.setValue(*suppressionKey, Value::boolean(true), TBXKVAppID);
        prefs.synchronize(TBXKVAppID);
    }
    return response.result;
}

// Passes no suppression key, so this form cannot be silenced. An empty alternate becomes no second
// button rather than a blank one.
int TBXWindowController::displayAlert(const std::string& message, const std::string& information,
                                      const std::string& button, const std::string& alternate) {
    return displayAlertwitheMessage(
        message, information, std::nullopt, std::nullopt, button,
        alternate.empty() ? std::nullopt : std::optional<std::string>(alternate));
}

std::string TBXWindowController::helpURLForAnchor(const std::string& anchor) const {
    // The help book's pages in the pane bundle's resources, opened at the anchor.
    std::string book = ValueConversions::stringFor(infoDictionary_, "CFBundleHelpBookName");
    if (book.empty()) book = "Kivrel Help";
    std::string path = pathToPrefPane_ + "/Contents/Resources/" + book + "/index.html";
    std::string url = "file://";
    // Percent-encodes the path byte by byte: the space in "Kivrel Help" is 0x20, high half 2 and
    // low half 0, giving "Kivrel%20Help". The casts keep bytes above 0x7F from turning into
    // negative values or indexes.
    for (char c : path) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/-._~", c);
        if (plain) {
            url += c;
        } else {
            static const char hex[] = "0123456789ABCDEF";
            url += '%';
            url += hex[static_cast<unsigned char>(c) >> 4];
            url += hex[static_cast<unsigned char>(c) & 0xF];
        }
    }
    // Joined after the encoding, which would have turned the "#" into "%23"; the anchor itself
    // goes in as given.
    return url + "#" + anchor;
}

void TBXWindowController::launchURL(const std::string& url) {
    if (WebPage::openIfItAnswers(url, services_.runLoop, services_.web, services_.workspace))
        return;
    displayAlertwitheMessage(
        localized("The web page is unavailable"),
        localized("Please make sure you are connected to the Internet and try again later."),
        std::nullopt, std::nullopt, std::nullopt);
}

void TBXWindowController::feedback() {
    // Set before the launch, so it is true even when the page does not answer and the alert
    // appears instead.
    webPageOpened_ = true;
    launchURL(ValueConversions::stringFor(infoDictionary_, "TBXFeedbackPage"));
}

void TBXWindowController::displayHelp() {
    // A file URL needs no connection, so it skips launchURL's check that the page answers.
    services_.workspace.openURL(helpURLForAnchor("access"));
}

void TBXWindowController::launchPrefs() {
    prefsPaneOpened_ = true;
    services_.workspace.openFile(pathToPrefPane_);
}

bool TBXWindowController::isRunningFromPrefPane() {
    return InstalledPane::at(pathToPrefPane_, services_.bundles);
}

}  // namespace kivrel
