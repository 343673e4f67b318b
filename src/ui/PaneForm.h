#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <map>

#include "pane/PaneView.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSlider;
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

    /// The pane opens with the keyboard on the agent's switch. (Not a focus proxy: Tab
    /// would then pass the switch by.)
    QWidget* initialKeyView() const;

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
    void setCheckbox(int tag, bool on) override;
    void setSliderValue(int tag, float value) override;
    void setRepeatSlidersEnabled(bool enabled) override;
    void setRepeatFieldsEnabled(bool enabled) override;
    void selectSortItem(bool horizontal, int tag) override;
    void selectCycleItem(int tag) override;
    void setPersistentCell(int tag, bool cell75Enabled) override;
    void setOverlayColor(const Color& color) override;
    void setDefaultColorButtonEnabled(bool enabled) override;
    void setModifierCheckboxes(std::uint32_t mask) override;
    void setModifiersText(const std::string& glyphs) override;
    void setKeyFieldText(int tag, const std::string& text) override;
    void setConflictMarkShown(int index, bool shown) override;
    void highlightKeyField(int tag, bool highlighted) override;

    QTabWidget* tabs() const { return tabs_; }

private:
    QWidget* makeGeneralTab();
    QWidget* makeKeysTab();
    QWidget* makeAppearanceTab();
    QWidget* makeHelpTab(const QString& helpPage);
    QPushButton* helpButton(int tag, const QString& topic);
    static void showFocus(QTextBrowser* page);
    QCheckBox* checkbox(int tag, const char* outlet, const QString& title);
    QSlider* slider(int tag, const char* outlet, const QString& name, QLabel* value);
    static void showChosenInList(QComboBox* box);
    QComboBox* popUp(const char* outlet, const QString& name,
                     std::initializer_list<std::pair<int, QString>> items);
    void showSliderValues();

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
    std::array<QLabel*, 5> conflictMarks_{};
    std::map<int, QCheckBox*> checkboxes_;
    std::map<int, QSlider*> sliders_;
    std::map<int, QLabel*> sliderValues_;
    QLabel* delayTextField_ = nullptr;
    QLabel* repeatTextField_ = nullptr;
    QComboBox* horizontalPopup_ = nullptr;
    QComboBox* verticalPopup_ = nullptr;
    QComboBox* cyclePopup_ = nullptr;
    QRadioButton* persistentDoubleTap_ = nullptr;
    QRadioButton* persistentOther_ = nullptr;
    QPushButton* overlayColorWell_ = nullptr;
    QPushButton* defaultColorButton_ = nullptr;
    std::map<std::uint32_t, QCheckBox*> modifierBoxes_;
    QLabel* modifiersField_ = nullptr;
    Color wellColor_;
};

}  // namespace kivrel
