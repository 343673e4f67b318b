// Key assignment and the activation modifiers: keys typed into the key fields, the
// marks on keys assigned twice, the rule that one modifier at least stays set.
#include <algorithm>

#include "base/Constants.h"
#include "model/CommandTable.h"
#include "model/KeyCodeTranslator.h"
#include "pane/TBXKivrelPreferencePane.h"
#include "platform/Alerts.h"

namespace kivrel {

namespace {

// Tags 0 to 4 are the keys that carry conflict marks and are tested for duplicates; captureKey
// also accepts the higher tags that keyCodes_ has room for.
constexpr int kMovementKeys = 5;

std::string withEveryPlaceholder(std::string text, const std::string& value) {
    // The search resumes behind the inserted value, so a value that itself contains "%@" is not
    // expanded again and the loop ends. With "K", "%@ is already in use." becomes "K is already in
    // use." and the search goes on from position 1.
    for (auto at = text.find("%@"); at != std::string::npos;
         at = text.find("%@", at + value.size()))
        text.replace(at, 2, value);
    return text;
}

}  // namespace

bool TBXKivrelPreferencePane::suppressed(const char* key) {
    return services_.preferences.getBoolean(key, TBXKVAppID);
}

// Sets each mark to shown or hidden, so marks left from an earlier conflict are cleared too.
void TBXKivrelPreferencePane::refreshConflictMarks() {
    if (!view_) return;
    for (int i = 0; i < kMovementKeys; ++i)
        view_->setConflictMarkShown(i, hotKeyIsDuplicateAtIndex(i));
}

// Asks about the keys themselves and not the marks in the view, so it answers without a view as
// well.
bool TBXKivrelPreferencePane::movementKeysConflict() const {
    for (int i = 0; i < kMovementKeys; ++i)
        if (hotKeyIsDuplicateAtIndex(i)) return true;
    return false;
}

// Without a key this only refreshes the marks; a tag out of range does nothing. A key already
// taken leaves the settings as they were, while a free one is stored and the agent told.
void TBXKivrelPreferencePane::captureKey(int tag, std::optional<std::uint16_t> keyDown) {
    if (tag < 0 || static_cast<std::size_t>(tag) >= keyCodes_.size()) return;
    const auto index = static_cast<std::size_t>(tag);
    if (keyDown) {
        const std::int32_t code = *keyDown;
        const std::string text = KeyCodeTranslator(services_.keyboardLayout).displayName(*keyDown);
        const std::int32_t old = keyCodes_[index];
        // Typing the key already assigned must stop here: the search below would find this
        // command's own entry and report the key as taken.
        if (old == code) return;
        // The search covers every command, not just the movement keys.
        if (std::find(keyCodes_.begin(), keyCodes_.end(), code) != keyCodes_.end()) {
            // The field goes back to the old key's name before the beep or the alert, as the
            // assignment has not changed.
            if (view_) view_->setKeyFieldText(tag, keyName(old));
            if (suppressed(TBXSuppressHKeyTaken)) {
                services_.sound.beep();
            } else {
                if (view_) view_->highlightKeyField(tag, false);
                displayAlertwitheMessage(
                    withEveryPlaceholder(localized("%@ is already in use."), text),
                    withEveryPlaceholder(localized("Kivrel already has an action associated "
                                                   "with %@. Please choose another key."),
                                         text),
                    std::string(TBXSuppressHKeyTaken), std::nullopt);
                if (view_) view_->highlightKeyField(tag, true);
            }
        } else {
            debugLog("Kivrel prefPane: key " + std::to_string(tag) + " is " + text + " (" +
                     std::to_string(code) + ")");
            // The setting is looked up by the same index as keyCodes_, so the command table and
            // keyCodes_ must keep the same order.
            services_.preferences.setValue(std::string(kCommandTable[index].settingsKey),
                                           assignmentForKeyCode(code), TBXKVAppID);
            if (view_) {
                view_->setKeyFieldText(tag, text);
                if (tag < kMovementKeys) view_->setConflictMarkShown(tag, false);
            }
            syncPrefsAndNotifyAgent();
            // From here on the next captureKey compares against the new code, and the old key is
            // free for another command.
            keyCodes_[index] = code;
        }
    }
    refreshConflictMarks();
}

void TBXKivrelPreferencePane::updateHotKeyFields() {
    if (view_)
        for (int i = 0; i < kMovementKeys && static_cast<std::size_t>(i) < keyCodes_.size(); ++i)
            view_->setKeyFieldText(i, keyName(keyCodes_[static_cast<std::size_t>(i)]));
    // The marks are set before the alert, whose text refers to the marked keys.
    refreshConflictMarks();
    if (!movementKeysConflict() || suppressed(TBXsuppressHKeysTaken)) return;
    if (view_) view_->highlightKeyField(-1, false);
    displayAlertwitheMessage(localized("There are conflicts with the marked keys."),
                             localized("The marked keys have multiple actions assigned to them. "
                                       "Please change them to remove the conflicts."),
                             std::string(TBXsuppressHKeysTaken), std::nullopt);
    if (view_) view_->highlightKeyField(-1, true);
}

// Leaves modifierStateMask_ untouched and brings the controls back in line with it. A suppressed
// alert becomes a beep, so the refusal is still noticed.
void TBXKivrelPreferencePane::refuseToClearLastModifier() {
    // The control goes back on after its own change has been handled.
    services_.runLoop.performAfterDelay(this, "modifierOnAgain", 0, [this] {
        // The mask is read when this runs, not when it is scheduled.
        if (view_) view_->setModifierCheckboxes(modifierStateMask_);
    });
    if (view_) view_->setModifiersText(modifierGlyphs());
    if (suppressed(TBXSuppressModAlert)) {
        services_.sound.beep();
        return;
    }
    if (view_) view_->highlightKeyField(-1, false);
    displayAlertwitheMessage(localized("At least one modifier must be set"),
                             localized("At least one modifier must be set to activate Kivrel. "
                                       "Please select another modifier before unselecting this "
                                       "one."),
                             std::string(TBXSuppressModAlert), std::nullopt);
    if (view_) view_->highlightKeyField(-1, true);
}

void TBXKivrelPreferencePane::writeModifierMask() {
    services_.preferences.setValue(TBXModifierMask, Value::integer(modifierStateMask_), TBXKVAppID);
}

// Refuses to switch off the only modifier left. With mask 6, switching off 2 leaves 4; switching
// off 4 then finds the mask equal to the bit and is refused.
void TBXKivrelPreferencePane::updateModifierStates(std::uint32_t bit, bool on) {
    if (modifierStateMask_ == bit && !on) {
        refuseToClearLastModifier();
        return;
    }
    // Switching on may be repeated without effect; switching off flips the bit and so relies on
    // its being set.
    modifierStateMask_ = on ? (modifierStateMask_ | bit) : (modifierStateMask_ ^ bit);
    if (view_) view_->setModifiersText(modifierGlyphs());
    // The mask is stored before the agent is notified, so that the preferences already hold the
    // new value by then.
    writeModifierMask();
    syncPrefsAndNotifyAgent();
}

// Flips the selected cell's bit, where updateModifierStates is told the new state. Mask 4 with
// cell 2 gives 6, and cell 2 again gives 4; cell 4 is then refused. No selection counts as 0: a
// mask that is not 0 stays as it is, but is still written and announced.
void TBXKivrelPreferencePane::updateButtonStates(std::optional<std::uint32_t> selectedCell) {
    const std::uint32_t cell = selectedCell.value_or(0);
    if (modifierStateMask_ == cell) {
        refuseToClearLastModifier();
        return;
    }
    if (selectedCell) modifierStateMask_ ^= cell;
    writeModifierMask();
    syncPrefsAndNotifyAgent();
    if (view_) view_->setModifiersText(modifierGlyphs());
    refreshConflictMarks();
    // The same suppression setting as in updateHotKeyFields, so turning it on silences the
    // conflict alert in both places; the marks are refreshed regardless.
    if (!movementKeysConflict() || suppressed(TBXsuppressHKeysTaken)) return;
    if (view_) view_->highlightKeyField(-1, false);
    displayAlertwitheMessage(localized("There are conflicts with the marked keys."),
                             localized("Please change the marked HotKeys in the programs using "
                                       "them before setting them in Kivrel."),
                             std::string(TBXsuppressHKeysTaken), std::nullopt);
    if (view_) view_->highlightKeyField(-1, true);
}

}  // namespace kivrel
