#pragma once

#include "platform/Appearance.h"
#include "platform/Workspace.h"

namespace kivrel {

/// The desktop's handlers for files and addresses, and its colours, through Qt.
class QtDesktop : public Workspace, public Appearance {
public:
    bool openFile(const std::string& path) override;
    bool openURL(const std::string& url) override;
    Color selectedTextBackgroundColor() override;
};

}  // namespace kivrel
