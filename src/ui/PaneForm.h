#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

#include "pane/PaneView.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace kivrel {

class TBXKivrelPreferencePane;

/// Kivrel's pane as Qt widgets: the tabs "general" (the agent's switch and status,
/// version, credits, updates, the tutorial and the web), "keys" (the key fields),
/// "appearance" and "help" (the help book's pages). Every control carries its outlet's
/// name as object name and an accessible name, and all can be reached with the keyboard.
class PaneForm : public QWidget, public PaneView {
public:
    /// The tabs' identifiers, as kivrel://displayPrefTab/ID names them, in tab order.
    static constexpr std::array<const char*, 4> kTabIdentifiers{"general", "keys", "appearance",
                                                                "help"};

    PaneForm(TBXKivrelPreferencePane& pane, const QString& helpPage);

    void setAgentButtonState(bool on) override;
    void setAgentStatus(const std::string& text, bool alarming) override;
    void setAppName(const std::string& text) override;
    void setVersion(const std::string& text) override;
    void setCredits(const std::string& html) override;
    void setAutoUpdate(bool on) override;
    int selectedTab() override;
    std::optional<int> tabWithIdentifier(const std::string& identifier) override;
    void selectTab(int index) override;
    void whitenMovementKeyFields() override;

    QTabWidget* tabs() const { return tabs_; }

private:
    QWidget* makeGeneralTab();
    QWidget* makeKeysTab();
    QWidget* makeAppearanceTab();
    QWidget* makeHelpTab(const QString& helpPage);
    QPushButton* helpButton(int tag, const QString& topic);

    TBXKivrelPreferencePane& pane_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* toggleStateButton_ = nullptr;
    QLabel* enabledState_ = nullptr;
    QLabel* appNameField_ = nullptr;
    QLabel* versionField_ = nullptr;
    QTextBrowser* creditsField_ = nullptr;
    QCheckBox* autoUpdateButton_ = nullptr;
    QTextBrowser* helpFileView_ = nullptr;
    std::array<QLineEdit*, 5> movementKeyFields_{};
};

}  // namespace kivrel
