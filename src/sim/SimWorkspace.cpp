/*
 * Accepted paths, addresses and launches are kept in lists and noted in the trace when one is set,
 * while callbacks do any real work. Without a launcher, a launch is still recorded but gives no
 * pid.
 */
#include "sim/SimWorkspace.h"

namespace kivrel {

bool SimWorkspace::openFile(const std::string& path) {
    if (refused_.count(path)) {
        if (trace_) trace_->add("cannot open " + path);
        return false;
    }
    opened_.push_back(path);
    if (trace_) trace_->add("open " + path);
    if (onOpenFile_) onOpenFile_(path);
    const std::string pane = ".prefPane";
    const bool isPane = path.size() >= pane.size() &&
                        path.compare(path.size() - pane.size(), pane.size(), pane) == 0;
    // The host's answer becomes the result, but a pane it turns down stays in the opened list.
    if (isPane && paneHost_) return paneHost_(path);
    return true;
}

bool SimWorkspace::isApplicationRunning(const std::string& bundleIdentifier) {
    // Identifiers set by hand come first; erasing one does not hide a running desktop application
    // that has it.
    if (running_.count(bundleIdentifier)) return true;
    if (!desktop_) return false;
    for (const auto& [pid, app] : desktop_->applications())
        if (app.running && app.bundleIdentifier == bundleIdentifier) return true;
    return false;
}

bool SimWorkspace::openURL(const std::string& url) {
    opened_.push_back(url);
    if (trace_) trace_->add("open " + url);
    return true;
}

std::optional<std::int32_t> SimWorkspace::launchApplication(const std::string& bundlePath) {
    launched_.push_back(bundlePath);
    if (trace_) trace_->add("launch " + bundlePath);
    return launcher_ ? launcher_(bundlePath) : std::nullopt;
}

}  // namespace kivrel
