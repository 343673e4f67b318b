/*
 * Keeps in public fields what the pane last set on its form, so that a test can read the result
 * directly. Setters such as setCheckbox and setKeyFieldText keep one entry per tag in a map, while
 * the others overwrite a single value. Control goes back to the pane only through selectTab, which
 * calls the function given to setTabChanged. A click on the agent button takes another way:
 * SimPaneSession flips `buttonOn` and calls the pane itself.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pane/PaneView.h"

namespace kivrel {

/// The pane's form in memory, with the tabs "general", "keys", "appearance" and "help".
/// Selecting another tab tells the pane, as the real tab view does.
class SimPaneView : public PaneView {
public:
    // Holds one function: a later call replaces the earlier one, and an empty function stops the
    // notices.
    void setTabChanged(std::function<void(int)> changed) { changed_ = std::move(changed); }

    // Changes the state only. No action is sent, so the pane can correct the button without
    // causing another toggle.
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
    // The position in `tabs` is the index that selectTab takes: "appearance" gives 2, and an
    // unknown name gives nullopt.
    std::optional<int> tabWithIdentifier(const std::string& identifier) override {
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == identifier) return static_cast<int>(i);
        return std::nullopt;
    }
    void selectTab(int index) override {
        // Selecting the tab already shown sends no notice, which also ends the loop when the
        // callback selects the same tab again.
        if (index == selected) return;
        // Set before the callback runs, so that a pane asking selectedTab from inside it gets the
        // new tab.
        selected = index;
        if (changed_) changed_(index);
    }
    // Counted, because the call carries no value to keep.
    void whitenMovementKeyFields() override { ++whitened; }
    // The entry appears with the first call, so a tag missing from the map was not set at all,
    // which differs from one set to false.
    void setCheckbox(int tag, bool on) override { checkboxes[tag] = on; }
    void setSliderValue(int tag, float value) override { sliders[tag] = value; }
    void setRepeatSlidersEnabled(bool enabled) override { slidersEnabled = enabled; }
    void setRepeatFieldsEnabled(bool enabled) override { fieldsEnabled = enabled; }
    // The conditional picks the field to assign: with `horizontal` true and tag 1, horizontalItem
    // becomes 1 and verticalItem keeps its value.
    void selectSortItem(bool horizontal, int tag) override {
        (horizontal ? horizontalItem : verticalItem) = tag;
    }
    void selectCycleItem(int tag) override { cycleItem = tag; }
    void setPersistentCell(int tag, bool cell75Enabled) override {
        persistentCell = tag;
        persistentCell75Enabled = cell75Enabled;
    }
    void setOverlayColor(const Color& color) override { overlayColor = color; }
    void setDefaultColorButtonEnabled(bool enabled) override { defaultColorEnabled = enabled; }
    void setModifierCheckboxes(std::uint32_t mask) override { modifierBoxes = mask; }
    void setModifiersText(const std::string& glyphs) override { modifiersText = glyphs; }
    void setKeyFieldText(int tag, const std::string& text) override { keyFields[tag] = text; }
    void setConflictMarkShown(int index, bool shown) override { marks[index] = shown; }
    void highlightKeyField(int tag, bool highlighted) override { highlights[tag] = highlighted; }

    std::vector<std::string> tabs{"general", "keys", "appearance", "help"};
    int selected = 0;
    bool buttonOn = false;
    std::string status;
    bool statusAlarming = false;
    std::string appName, version, credits;
    bool autoUpdate = false;
    int whitened = 0;
    std::map<int, bool> checkboxes;
    std::map<int, float> sliders;
    bool slidersEnabled = false, fieldsEnabled = false;
    int horizontalItem = -2, verticalItem = -2, cycleItem = -2;
    int persistentCell = 0;
    bool persistentCell75Enabled = true;
    // Empty until the pane sets a colour.
    std::optional<Color> overlayColor;
    bool defaultColorEnabled = true;
    std::uint32_t modifierBoxes = 0;
    std::string modifiersText;
    std::map<int, std::string> keyFields;
    std::map<int, bool> marks;
    std::map<int, bool> highlights;

private:
    std::function<void(int)> changed_;
};

}  // namespace kivrel
