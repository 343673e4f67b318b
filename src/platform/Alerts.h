#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kivrel {

/// The answers of an alert: its first button, its second.
inline constexpr int kAlertFirstButtonReturn = 1000;
inline constexpr int kAlertSecondButtonReturn = 1001;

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
    /// kAlertFirstButtonReturn for the first button, the next number for the second, and
    /// so on.
    int result = kAlertFirstButtonReturn;
    bool suppressionChecked = false;
};

/// Modal alerts. Showing one runs the main run loop modally until it is answered.
class Alerts {
public:
    virtual ~Alerts() = default;
    virtual AlertResponse runModal(const AlertRequest& request) = 0;
    /// Shows the alert as a sheet on the window that shows the caller's view, which
    /// goes on at once; `ended` hears the answer later.
    virtual void beginSheet(const AlertRequest& request,
                            std::function<void(const AlertResponse&)> ended) = 0;
};

}  // namespace kivrel
