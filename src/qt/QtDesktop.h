#pragma once

#include "platform/Appearance.h"
#include "platform/Workspace.h"

namespace kivrel {

/// The desktop's handlers for files and addresses, and its colours, through Qt.
class QtDesktop : public Workspace, public Appearance {
public:
    /// A preference pane bundle opens in the settings host; anything else with the
    /// desktop's handler.
    bool openFile(const std::string& path) override;
    /// Web addresses, and pages of our own help book (local .html files).
    bool openURL(const std::string& url) override;
    /// Whether the application holds its identifier as a name on the session bus.
    bool isApplicationRunning(const std::string& bundleIdentifier) override;
    /// Starts BUNDLE/Contents/MacOS/NAME of NAME.app, detached.
    std::optional<std::int32_t> launchApplication(const std::string& bundlePath) override;
    Color selectedTextBackgroundColor() override;
    double doubleClickInterval() override;
};

}  // namespace kivrel
