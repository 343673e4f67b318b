#pragma once

#include <optional>
#include <string>

namespace kivrel {

/// What a save panel shows when it opens.
struct SavePanelRequest {
    std::string title;
    /// The file type the name must end in ("png").
    std::string requiredFileType;
    std::string directory;
    std::string proposedName;
};

/// How the user left a save panel.
struct SavePanelResponse {
    /// The file chosen; nothing when the panel was cancelled.
    std::optional<std::string> path;
    /// The folder the panel was showing last.
    std::string directory;
};

/// The desktop's modal save panels.
class SavePanels {
public:
    virtual ~SavePanels() = default;
    virtual SavePanelResponse runModal(const SavePanelRequest& request) = 0;
};

}  // namespace kivrel
