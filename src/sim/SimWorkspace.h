#pragma once

#include <functional>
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
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
    std::function<void(const std::string&)> onOpenFile_;
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
