#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Workspace.h"
#include "sim/SimDesktop.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// Remembers what was opened; a test may act on an opening (start the pane, say).
class SimWorkspace : public Workspace {
public:
    /// What opens pane bundles (the settings host); false when it cannot.
    using PaneHost = std::function<bool(const std::string& path)>;
    /// `desktop` also answers which applications run, by their bundle identifiers.
    explicit SimWorkspace(const SimDesktop* desktop = nullptr) : desktop_(desktop) {}

    void setTrace(SimTrace* trace) { trace_ = trace; }
    void setOnOpenFile(std::function<void(const std::string&)> handler) {
        onOpenFile_ = std::move(handler);
    }

    bool openFile(const std::string& path) override;
    bool openURL(const std::string& url) override;
    bool isApplicationRunning(const std::string& bundleIdentifier) override;
    const std::vector<std::string>& opened() const { return opened_; }
    void setPaneHost(PaneHost host) { paneHost_ = std::move(host); }
    /// What starts application bundles; without it nothing can be started.
    using Launcher = std::function<std::optional<std::int32_t>(const std::string& bundlePath)>;
    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    std::optional<std::int32_t> launchApplication(const std::string& bundlePath) override;
    const std::vector<std::string>& launched() const { return launched_; }
    /// Opening that file fails from now on.
    void refuseToOpen(const std::string& path) { refused_.insert(path); }
    void setApplicationRunning(const std::string& bundleIdentifier, bool running) {
        if (running)
            running_.insert(bundleIdentifier);
        else
            running_.erase(bundleIdentifier);
    }

private:
    std::vector<std::string> opened_;
    std::set<std::string> running_;
    std::set<std::string> refused_;
    const SimDesktop* desktop_ = nullptr;
    PaneHost paneHost_;
    Launcher launcher_;
    std::vector<std::string> launched_;
    std::function<void(const std::string&)> onOpenFile_;
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
