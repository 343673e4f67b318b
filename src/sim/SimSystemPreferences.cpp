/*
 * Plays the settings host as one application with one window, and keeps its state on the desktop,
 * where isRunning and paneShown read it back. openPane launches first, because the window must
 * exist before it can take a title, and then brings the host forward. showPane only changes the
 * title and launches nothing.
 */
#include "sim/SimSystemPreferences.h"

#include "base/Constants.h"
#include "base/PathNames.h"

namespace kivrel {

namespace {

/// The window titles of panes whose bundle is named otherwise.
std::string paneTitle(const std::string& bundleName) {
    if (bundleName == "UniversalAccessPref") return "Universal Access";
    return bundleName;
}

}  // namespace

bool SimSystemPreferences::isRunning() const {
    const auto& apps = desktop_.applications();
    auto it = apps.find(kPid);
    return it != apps.end() && it->second.running;
}

std::string SimSystemPreferences::paneShown() const {
    const SimDesktop::Window* w = desktop_.window(kWindow);
    // A missing window and a window without a title both give an empty string.
    return w && w->info.title ? *w->info.title : std::string();
}

void SimSystemPreferences::launch() {
    // The record of an earlier run is used again; one is added only the first time.
    SimDesktop::Application& app = desktop_.application(kPid)
                                       ? *desktop_.application(kPid)
                                       : desktop_.addApplication(kPid, "System Preferences");
    app.bundleIdentifier = TBXSystemPrefID;
    app.running = true;
    // A window still open keeps its title and its place.
    if (desktop_.window(kWindow)) return;
    WindowInfo w;
    w.number = kWindow;
    w.ownerPID = kPid;
    w.ownerName = "System Preferences";
    w.title = "";
    w.bounds = kFirstFrame;
    desktop_.addWindowInFront(w);
}

void SimSystemPreferences::openPane(const std::string& path) {
    launch();
    // "/a/Kivrel.prefPane" becomes "Kivrel.prefPane", then "Kivrel".
    showPane(paneTitle(PathNames::removeExtension(PathNames::lastComponent(path))));
    desktop_.bringApplicationForward(kPid, false);
}

void SimSystemPreferences::showPane(const std::string& title) {
    desktop_.setWindowTitle(kWindow, title);
}

}  // namespace kivrel
