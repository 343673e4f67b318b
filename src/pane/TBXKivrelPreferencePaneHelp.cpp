// The pane's ways out to its help book and the web, its tabs and the tutorial.
#include "base/Constants.h"
#include "base/ValueConversions.h"
#include "model/WebPage.h"
#include "pane/TBXKivrelPreferencePane.h"

namespace kivrel {

// An absent or empty name in the information dictionary gives "Kivrel Help", so the registration
// check and the help viewer are never handed an empty book name.
std::string TBXKivrelPreferencePane::helpBook() const {
    std::string book = ValueConversions::stringFor(infoDictionary_, "CFBundleHelpBookName");
    return book.empty() ? "Kivrel Help" : book;
}

int TBXKivrelPreferencePane::RegisterMyHelpBook() {
    return services_.help.registerHelpBook(TBXKVAppID);
}

// True only when the first entry stored under the pane's identifier has this book as its "id";
// later entries are not looked at. The check can also write: an entry that does not match is
// removed before it answers false. A missing value, or one of another type, answers false and
// leaves the preferences alone.
bool TBXKivrelPreferencePane::helpBookIsRegistered(const std::string& book) {
    Preferences& prefs = services_.preferences;
    std::optional<Value> stored = prefs.copyValue(kRegisteredBooks, kHelpDomain);
    const Value::Dictionary* books = stored ? stored->asDictionary() : nullptr;
    if (!books) return false;
    auto mine = books->find(TBXKVAppID);
    if (mine == books->end()) return false;
    const Value::Array* entries = mine->second.asArray();
    if (!entries) return false;
    if (!entries->empty())
        if (const Value::Dictionary* first = (*entries)[0].asDictionary())
            if (ValueConversions::stringFor(*first, "id") == book) return true;
    // A registration of another book under the pane's name: dropped, then registered anew.
    Value::Dictionary copy = *books;
    // The whole dictionary is written back, so the erase works on a full copy and the books of
    // other programs stay registered.
    copy.erase(TBXKVAppID);
    prefs.setValue(kRegisteredBooks, Value::dictionary(std::move(copy)), kHelpDomain);
    return false;
}

// The registration is checked at each call, and a false answer leads to registering whether the
// book was never there or has just been dropped.
void TBXKivrelPreferencePane::displayHelp(int tag) {
    const std::string book = helpBook();
    if (!helpBookIsRegistered(book)) RegisterMyHelpBook();
    // A tag outside the anchors, such as -1, or 3 when there are three, still opens the book, with
    // an empty anchor.
    const bool known = tag >= 0 && static_cast<std::size_t>(tag) < helpAnchors_.size();
    services_.help.openHelpAnchor(known ? helpAnchors_[static_cast<std::size_t>(tag)] : "", book);
}

void TBXKivrelPreferencePane::switchToTab(const DistributedNotification& notification) {
    std::optional<int> index;
    if (view_ && notification.object) index = view_->tabWithIdentifier(*notification.object);
    debugLog("Kivrel prefPane: switchToTab: " + std::to_string(index.value_or(-1)));
    // There is no index when the view is missing, the notification carries no object or no tab has
    // that identifier. The pane then beeps and does not come forward. Past this point view_ is
    // set, since only it can supply an index.
    if (!index) {
        services_.sound.beep();
        return;
    }
    view_->selectTab(*index);
    services_.host.activateIgnoringOtherApps();
}

void TBXKivrelPreferencePane::tabViewDidSelectTabViewItem(int index) {
    debugLog("Kivrel prefPane: tabView:didSelectTabVewItem " + std::to_string(index));
    readUserPrefs();
    if (index == kGeneralTab) updateAgentVisuals();
    if (index == kKeysTab) updateHotKeyFields();
}

void TBXKivrelPreferencePane::launchURL(const std::string& url) {
    if (WebPage::openIfItAnswers(url, services_.runLoop, services_.web, services_.workspace))
        return;
    displayAlertwitheMessage(
        localized("The web page is unavailable"),
        localized("Please make sure you are connected to the Internet and try again later."),
        std::nullopt, std::nullopt);
}

bool TBXKivrelPreferencePane::webViewDidStartProvisionalLoad(const std::string& url) {
    // Matches "file:" at the very start only, so local pages load in the view; any other address
    // goes to launchURL and the view is told not to load it.
    if (url.rfind("file:", 0) == 0) return true;
    launchURL(url);
    return false;
}

void TBXKivrelPreferencePane::feedback() {
    launchURL(ValueConversions::stringFor(infoDictionary_, "TBXFeedbackPage"));
}

void TBXKivrelPreferencePane::visit() {
    launchURL(ValueConversions::stringFor(infoDictionary_, "TBXProductPage"));
}

// With no agent running, this starts one and returns; the observer then calls it again on launch,
// and that second pass posts the request.
void TBXKivrelPreferencePane::runTutorial() {
    if (agentPSN()) {
        // The observer goes before the request is posted, otherwise each later launch of the agent
        // would run the tutorial again.
        if (tutorialObserver_) local_.removeObserver(*tutorialObserver_);
        tutorialObserver_.reset();
        services_.distributed.post({TBXKVRunTutorial, std::string(TBXKVAppID), {}});
        return;
    }
    startAgent();
    // Once the agent announces itself, ask again (one waiting request at a time).
    if (!tutorialObserver_)
        tutorialObserver_ =
            local_.addObserver(TBXKVAgentLaunched, [this](const Notification&) { runTutorial(); });
}

}  // namespace kivrel
