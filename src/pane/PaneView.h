#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Color.h"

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

    // The settings form. Checkboxes and pop-up items are named by their tags.
    virtual void setCheckbox(int tag, bool on) = 0;
    virtual void setSliderValue(int tag, float value) = 0;
    /// The two repeat sliders, and the two text fields beside them.
    virtual void setRepeatSlidersEnabled(bool enabled) = 0;
    virtual void setRepeatFieldsEnabled(bool enabled) = 0;
    /// Selects the pop-up item with that tag in the horizontal (or vertical) sort
    /// pop-up; -1 selects none.
    virtual void selectSortItem(bool horizontal, int tag) = 0;
    virtual void selectCycleItem(int tag) = 0;
    /// The persistent-mode cells: which is on, and whether cell 75 can be chosen.
    virtual void setPersistentCell(int tag, bool cell75Enabled) = 0;
    virtual void setOverlayColor(const Color& color) = 0;
    virtual void setDefaultColorButtonEnabled(bool enabled) = 0;
    /// The activation modifiers: their checkboxes and their glyphs.
    virtual void setModifierCheckboxes(std::uint32_t mask) = 0;
    virtual void setModifiersText(const std::string& glyphs) = 0;
    /// The key field of that tag (the key's index in the key list).
    virtual void setKeyFieldText(int tag, const std::string& text) = 0;
    /// The key field of that tag (-1: the one being edited) in the look of text being
    /// edited with everything selected, or plain on white.
    virtual void highlightKeyField(int tag, bool highlighted) = 0;
    /// The conflict mark of a movement key (index 0 to 4).
    virtual void setConflictMarkShown(int index, bool shown) = 0;
};

}  // namespace kivrel
