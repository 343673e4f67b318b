/*
 * Answers questions about processes from the desktop's application records and keeps no process
 * list of its own. A record outlasts its process, since killProcess clears `running` without
 * removing it. The lookups therefore test that flag besides finding the record.
 */
#include "sim/SimProcesses.h"

#include "sim/SimImage.h"

namespace kivrel {

bool SimProcesses::exists(std::int32_t pid) {
    SimDesktop::Application* app = desktop_.application(pid);
    return app && app->running;
}

bool SimProcesses::setFrontProcess(std::int32_t pid, bool frontWindowOnly) {
    return desktop_.bringApplicationForward(pid, frontWindowOnly);
}

std::shared_ptr<const PlatformImage> SimProcesses::applicationIcon(std::int32_t pid) {
    SimDesktop::Application* app = desktop_.application(pid);
    // Without a found bundle there is no picture at all; a bundle that lacks an icon still gets
    // the generic one.
    if (!app || !app->running || !app->bundleFound) return nullptr;
    return std::make_shared<SimImage>(app->hasIcon ? "icon of " + app->name
                                                   : "generic application icon");
}

std::optional<std::string> SimProcesses::frontmostBundleIdentifier() {
    SimDesktop::Application* app = desktop_.application(desktop_.activeApplication());
    // An empty identifier counts as none, so callers don't compare against an empty string.
    if (!app || !app->running || app->bundleIdentifier.empty()) return std::nullopt;
    return app->bundleIdentifier;
}

std::optional<std::int32_t> SimProcesses::processWithBundleIdentifier(
    const std::string& bundleIdentifier) {
    for (const auto& [pid, app] : desktop_.applications())
        if (app.running && app.bundleIdentifier == bundleIdentifier) return pid;
    return std::nullopt;
}

bool SimProcesses::killProcess(std::int32_t pid) {
    SimDesktop::Application* app = desktop_.application(pid);
    // A second kill of the same pid ends here, with no second "quit" line.
    if (!app || !app->running) return false;
    for (std::uint32_t window : desktop_.windowsOfApplication(pid)) desktop_.closeWindow(window);
    app->running = false;
    // No other application takes over: pid 0 becomes the active one.
    if (desktop_.activeApplication() == pid) desktop_.setActiveApplication(0);
    if (trace_) trace_->add(app->name + " quit");
    return true;
}

}  // namespace kivrel
