#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kivrel {

/// A modal alert as the agent shows it.
struct AlertRequest {
    std::string message;
    std::string information;
    /// Show the "do not show this again" checkbox.
    bool showsSuppression = false;
    /// Show the help button, opening this help anchor.
    std::optional<std::string> helpAnchor;
    /// What the help button does; the alert stays up meanwhile.
    std::function<void()> showHelp;
    /// Button titles; none gives a single "OK" button.
    std::vector<std::string> buttons;
    std::string iconPath;
};

struct AlertResponse {
    /// 1000 for the first button, 1001 for the second, and so on.
    int result = 1000;
    bool suppressionChecked = false;
};

/// Modal alerts. Showing one runs the main run loop modally until it is answered.
class Alerts {
public:
    virtual ~Alerts() = default;
    virtual AlertResponse runModal(const AlertRequest& request) = 0;
};

}  // namespace kivrel
