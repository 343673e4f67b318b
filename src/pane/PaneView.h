#pragma once

#include <optional>
#include <string>

namespace kivrel {

/// The pane's form as its logic drives it. The Qt form implements it; tests record it.
class PaneView {
public:
    virtual ~PaneView() = default;

    /// The agent's on/off button.
    virtual void setAgentButtonState(bool on) = 0;
    /// The agent's status line, in red when `alarming`.
    virtual void setAgentStatus(const std::string& text, bool alarming) = 0;
    virtual void setAppName(const std::string& text) = 0;
    virtual void setVersion(const std::string& text) = 0;
    /// The credits as rich text (HTML).
    virtual void setCredits(const std::string& html) = 0;
    virtual void setAutoUpdate(bool on) = 0;

    virtual int selectedTab() = 0;
    /// The index of the tab with that identifier.
    virtual std::optional<int> tabWithIdentifier(const std::string& identifier) = 0;
    /// Selects the tab; the form then tells the pane of the change.
    virtual void selectTab(int index) = 0;
    /// Gives the five movement key fields a white background.
    virtual void whitenMovementKeyFields() = 0;
};

}  // namespace kivrel
