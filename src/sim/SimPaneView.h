#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pane/PaneView.h"

namespace kivrel {

/// The pane's form in memory, with the tabs "general", "keys", "appearance" and "help".
/// Selecting another tab tells the pane, as the real tab view does.
class SimPaneView : public PaneView {
public:
    void setTabChanged(std::function<void(int)> changed) { changed_ = std::move(changed); }

    void setAgentButtonState(bool on) override { buttonOn = on; }
    void setAgentStatus(const std::string& text, bool alarming) override {
        status = text;
        statusAlarming = alarming;
    }
    void setAppName(const std::string& text) override { appName = text; }
    void setVersion(const std::string& text) override { version = text; }
    void setCredits(const std::string& html) override { credits = html; }
    void setAutoUpdate(bool on) override { autoUpdate = on; }
    int selectedTab() override { return selected; }
    std::optional<int> tabWithIdentifier(const std::string& identifier) override {
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == identifier) return static_cast<int>(i);
        return std::nullopt;
    }
    void selectTab(int index) override {
        if (index == selected) return;
        selected = index;
        if (changed_) changed_(index);
    }
    void whitenMovementKeyFields() override { ++whitened; }

    std::vector<std::string> tabs{"general", "keys", "appearance", "help"};
    int selected = 0;
    bool buttonOn = false;
    std::string status;
    bool statusAlarming = false;
    std::string appName, version, credits;
    bool autoUpdate = false;
    int whitened = 0;

private:
    std::function<void(int)> changed_;
};

}  // namespace kivrel
