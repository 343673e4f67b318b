#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Workspace.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// Remembers what was opened; a test may act on an opening (start the pane, say).
class SimWorkspace : public Workspace {
public:
    void setTrace(SimTrace* trace) { trace_ = trace; }
    void setOnOpenFile(std::function<void(const std::string&)> handler) {
        onOpenFile_ = std::move(handler);
    }

    bool openFile(const std::string& path) override;
    bool openURL(const std::string& url) override;
    bool isApplicationRunning(const std::string& bundleIdentifier) override {
        return running_.count(bundleIdentifier) != 0;
    }
    const std::vector<std::string>& opened() const { return opened_; }
    void setApplicationRunning(const std::string& bundleIdentifier, bool running) {
        if (running)
            running_.insert(bundleIdentifier);
        else
            running_.erase(bundleIdentifier);
    }

private:
    std::vector<std::string> opened_;
    std::set<std::string> running_;
    std::function<void(const std::string&)> onOpenFile_;
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
