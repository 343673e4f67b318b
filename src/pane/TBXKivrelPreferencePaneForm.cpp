// The settings form: loading every setting into the controls (storing the defaults the
// domain lacks) and writing each change back at once.
#include "base/ColorArchive.h"
#include "base/Constants.h"
#include "base/ModifierMask.h"
#include "base/ValueConversions.h"
#include "model/CommandTable.h"
#include "model/KeyCodeTranslator.h"
#include "pane/TBXKivrelPreferencePane.h"

namespace kivrel {

namespace {

/// The modifier bits the activation may use: Shift, Control, Option, Command.
constexpr std::uint32_t kModifierBits = 0x1B00;

// One item of a sort pop-up. Items with selectedOnLoad false are passed over by the first loop in
// readUserPrefs and selected afterwards by showChoicesOfTheirOwn; popUpSelected uses both kinds
// alike.
struct SortItem {
    int tag;
    bool horizontal;
    const char* order;
    bool selectedOnLoad;  // loading selects the item for this string
};

/// The sort-order pop-ups' items and the strings they stand for.
constexpr SortItem kSortItems[] = {
    {52, true, "RightEdge", true},     {53, true, "LeftEdge", true},
    {54, true, "FirstSelected", true}, {58, true, "LeadingEdge", false},
    {60, true, "Center", false},       {55, false, "TopEdge", true},
    {56, false, "BottomEdge", true},   {57, false, "FirstSelected", true},
    {59, false, "LeadingEdge", false}, {61, false, "Center", false},
    {62, true, "Nearest", false},      {63, false, "Nearest", false},
};

}  // namespace

// Works in two stages: the animation and repeat settings go through one copy of the domain, the
// others through single keys. Every value is read and stored even without a view, so the defaults
// do not depend on the form being there.
void TBXKivrelPreferencePane::readUserPrefs() {
    Preferences& prefs = services_.preferences;
    prefs.synchronize(TBXKVAppID);

    // The whole domain once, with the defaults it lacks.
    Value::Dictionary domain = prefs.copyDomain(TBXKVAppID);
    // Adds the fallback only if the key is absent, so a stored value is never overwritten. The
    // result refers into the local dictionary, which thereby collects the defaults to be written
    // back.
    auto valueOr = [&domain](const char* key, Value fallback) -> const Value& {
        return domain.try_emplace(key, std::move(fallback)).first->second;
    };
    // Read as the agent reads them, hand-edited numbers and strings included.
    const bool animate = ValueConversions::boolValue(valueOr(TBXAnimate, Value::boolean(false)));
    const bool repeat = ValueConversions::boolValue(valueOr(TBXAutoRepeat, Value::boolean(true)));
    const float rate = ValueConversions::floatValue(valueOr(TBXRepeatRate, Value::real(1.0)));
    const float delay = ValueConversions::floatValue(valueOr(TBXInitialDelay, Value::real(0.0)));
    // Must come before the single-key writes below. Writing this copy back later would overwrite
    // them with what the domain held earlier.
    prefs.setDomain(TBXKVAppID, domain);
    prefs.synchronize(TBXKVAppID);
    if (view_) {
        view_->setCheckbox(kAnimateTag, animate);
        view_->setCheckbox(kKeyRepeatTag, repeat);
        view_->setSliderValue(kRepeatRateTag, rate);
        view_->setSliderValue(kInitialDelayTag, delay);
        view_->setRepeatSlidersEnabled(repeat);
        view_->setRepeatFieldsEnabled(repeat);
    }

    // From here on single keys.
    for (const bool horizontal : {true, false}) {
        const char* key = horizontal ? TBXHSort : TBXVSort;
        std::optional<Value> stored = prefs.copyValue(key, TBXKVAppID);
        std::string order = stored && stored->asString() ? *stored->asString() : "";
        // A value that is not a string is replaced like a missing one. A string that no item knows
        // stays stored, and the pop-up then shows no selection.
        if (!stored || !stored->asString()) {
            order = "FirstSelected";
            prefs.setValue(key, Value::string(order), TBXKVAppID);
        }
        // Stays at -1 for strings whose item has selectedOnLoad false. A horizontal "Center"
        // selects nothing here and gets item 60 from showChoicesOfTheirOwn.
        int tag = -1;
        for (const SortItem& item : kSortItems)
            if (item.horizontal == horizontal && item.selectedOnLoad && order == item.order)
                tag = item.tag;
        if (view_) view_->selectSortItem(horizontal, tag);
    }
    for (const auto& [key, tag] :
         {std::pair{TBXHWrap, kHorizontalWrapTag}, std::pair{TBXVWrap, kVerticalWrapTag}}) {
        bool valid = false;
        bool wrap = prefs.getBoolean(key, TBXKVAppID, &valid);
        // Validity decides, not the value: a stored false is kept, and only an unusable setting
        // becomes true.
        if (!valid) {
            wrap = true;
            prefs.setValue(key, Value::boolean(true), TBXKVAppID);
        }
        if (view_) view_->setCheckbox(tag, wrap);
    }
    readModifierMask();
    readKeyCodes();
    readOverlayColor();
    // Has to follow the sort loop above, which would otherwise clear the items selected here.
    showChoicesOfTheirOwn();
    syncPrefsAndNotifyAgent();
}

void TBXKivrelPreferencePane::readModifierMask() {
    Preferences& prefs = services_.preferences;
    bool valid = false;
    std::uint32_t mask =
        static_cast<std::uint32_t>(prefs.getInteger(TBXModifierMask, TBXKVAppID, &valid));
    // A mask of no modifier at all is as good as none.
    if (!valid || !hasActivationModifier(mask)) {
        mask = DEFAULT_MODIFIER_MASK;
        prefs.setValue(TBXModifierMask, Value::integer(mask), TBXKVAppID);
    }
    // Removes bits outside the four modifiers and stores the result. A stored 0x0D00 loses 0x0400
    // and becomes 0x0900, which is Option and Command.
    if ((mask & kModifierBits) != mask) {
        mask &= kModifierBits;
        prefs.setValue(TBXModifierMask, Value::integer(mask), TBXKVAppID);
    }
    // Set before modifierGlyphs is called, since that method reads the member, and set even when
    // there is no view.
    modifierStateMask_ = mask;
    if (!view_) return;
    view_->setModifierCheckboxes(mask);
    view_->setModifiersText(modifierGlyphs());
}

// Rebuilds the list in the order of kCommandTable, so a position in keyCodes_ is both the
// command's index and its key field's tag.
void TBXKivrelPreferencePane::readKeyCodes() {
    Preferences& prefs = services_.preferences;
    keyCodes_.clear();
    for (const CommandEntry& entry : kCommandTable) {
        std::optional<Value> stored = prefs.copyValue(std::string(entry.settingsKey), TBXKVAppID);
        std::optional<std::int32_t> code = stored ? keyCodeOfAssignment(*stored) : std::nullopt;
        // An absent or unusable assignment falls back to the command's default, which is used here
        // without being stored.
        keyCodes_.push_back(code.value_or(entry.defaultKeyCode));
        if (view_)
            view_->setKeyFieldText(static_cast<int>(keyCodes_.size() - 1),
                                   keyName(keyCodes_.back()));
    }
}

std::string TBXKivrelPreferencePane::keyName(std::int32_t keyCode) const {
    return KeyCodeTranslator(services_.keyboardLayout)
        .stringForKeyCode(static_cast<std::uint16_t>(keyCode), 0);
}

void TBXKivrelPreferencePane::readOverlayColor() {
    Preferences& prefs = services_.preferences;
    std::optional<Value> stored = prefs.copyValue(TBXOverlayColor, TBXKVAppID);
    const Value::Data* data = stored ? stored->asData() : nullptr;
    // Existing data is never replaced, even if it does not unarchive to a color; the well is then
    // left as it is. Only a missing value or one of another type is replaced by the desktop's
    // highlight colour.
    if (data) {
        if (std::optional<Color> color = ColorArchive::unarchive(*data); color && view_)
            view_->setOverlayColor(*color);
        return;
    }
    prefs.setValue(
        TBXOverlayColor,
        Value::data(ColorArchive::archive(services_.appearance.selectedTextBackgroundColor())),
        TBXKVAppID);
}

void TBXKivrelPreferencePane::showChoicesOfTheirOwn() {
    // Settings the pane shows as stored: the double tap, its persistent mode and the
    // direction of the under key.
    if (!view_) return;
    Preferences& prefs = services_.preferences;
    // An active double tap implies the persistent mode on double tap, whatever is stored for it.
    // Cell 74 is then shown and cell 75 cannot be chosen; with the double tap off, the stored
    // setting picks the cell and both are available.
    const bool doubleTap = prefs.getBoolean(TBXActivateDoubleClick, TBXKVAppID);
    const bool persistentOnDoubleTap =
        doubleTap || prefs.getBoolean(TBXPersistentDoubleClick, TBXKVAppID);
    view_->setCheckbox(kDoubleTapTag, doubleTap);
    view_->setPersistentCell(
        persistentOnDoubleTap ? kPersistentDoubleTapCell : kPersistentOtherCell, !doubleTap);
    bool valid = false;
    const bool ascending = prefs.getBoolean(TBXCycleAscending, TBXKVAppID, &valid);
    // Absent, the under key walks down the pile: the pop-up says so.
    view_->selectCycleItem(valid && ascending ? kCycleAscendingItem : kCycleDescendingItem);
    // Second pass over the sort orders, for the items the first one left out. It selects only on a
    // match and never clears, so a selection made by the first pass stands.
    for (const bool horizontal : {true, false}) {
        std::optional<Value> stored = prefs.copyValue(horizontal ? TBXHSort : TBXVSort, TBXKVAppID);
        const std::string* order = stored ? stored->asString() : nullptr;
        for (const SortItem& item : kSortItems)
            if (order && item.horizontal == horizontal && !item.selectedOnLoad &&
                *order == item.order)
                view_->selectSortItem(horizontal, item.tag);
    }
}

std::string TBXKivrelPreferencePane::modifierGlyphs() const {
    // The order of the table is the order of the text: Shift, Control, Option, Command. A mask of
    // 0x0900 gives the Option glyph followed by the Command glyph.
    static const std::pair<std::uint32_t, const char*> kGlyphs[] = {
        {0x200, "\u21E7"}, {0x1000, "\u2303"}, {0x800, "\u2325"}, {0x100, "\u2318"}};
    std::string glyphs;
    for (const auto& [bit, glyph] : kGlyphs)
        if (modifierStateMask_ & bit) glyphs += glyph;
    return glyphs;
}

void TBXKivrelPreferencePane::enableChecked(int tag, bool on) {
    Preferences& prefs = services_.preferences;
    // Stores one switch and tells the agent at once. The double tap does not use it, because it
    // may change two settings and sends a single notice after both.
    auto write = [&](const char* key, bool value) {
        prefs.setValue(key, Value::boolean(value), TBXKVAppID);
        syncPrefsAndNotifyAgent();
    };
    switch (tag) {
        case kDoubleTapTag:
            prefs.setValue(TBXActivateDoubleClick, Value::boolean(on), TBXKVAppID);
            // Turning the double tap on also stores the persistent mode as true. Turning it off
            // leaves that setting alone, so cell 74 stays selected until the user picks cell 75,
            // which is now available.
            if (on) {
                if (view_) view_->setPersistentCell(kPersistentDoubleTapCell, false);
                prefs.setValue(TBXPersistentDoubleClick, Value::boolean(true), TBXKVAppID);
            } else if (view_) {
                view_->setPersistentCell(prefs.getBoolean(TBXPersistentDoubleClick, TBXKVAppID)
                                             ? kPersistentDoubleTapCell
                                             : kPersistentOtherCell,
                                         true);
            }
            syncPrefsAndNotifyAgent();
            return;
        case kAnimateTag:
            return write(TBXAnimate, on);
        case kHorizontalWrapTag:
            return write(TBXHWrap, on);
        case kVerticalWrapTag:
            return write(TBXVWrap, on);
        case kKeyRepeatTag:
            write(TBXAutoRepeat, on);
            if (view_) view_->setRepeatSlidersEnabled(on);
            return;
        // Tags of other controls change nothing and send no notice.
        default:
            return;
    }
}

void TBXKivrelPreferencePane::popUpSelected(int itemTag) {
    Preferences& prefs = services_.preferences;
    // The direction items share this handler with the sort items, so their tags must stay distinct
    // from those in kSortItems.
    if (itemTag == kCycleAscendingItem || itemTag == kCycleDescendingItem) {
        prefs.setValue(TBXCycleAscending, Value::boolean(itemTag == kCycleAscendingItem),
                       TBXKVAppID);
        syncPrefsAndNotifyAgent();
        return;
    }
    for (const SortItem& item : kSortItems) {
        // The tag alone tells the axis, because no tag occurs twice in the table: 62 stores
        // "Nearest" as the horizontal order, 63 stores it as the vertical one.
        if (item.tag != itemTag) continue;
        prefs.setValue(item.horizontal ? TBXHSort : TBXVSort, Value::string(item.order),
                       TBXKVAppID);
        syncPrefsAndNotifyAgent();
        return;
    }
}

void TBXKivrelPreferencePane::changeSlider(int tag, float value) {
    // Any other tag must stop here, since the choice below takes everything but the repeat rate
    // for the initial delay.
    if (tag != kRepeatRateTag && tag != kInitialDelayTag) return;
    // Straight into the domain: the agent sees it with the next notice.
    Preferences& prefs = services_.preferences;
    // Copies the domain, changes one entry and hands the whole back, so the other settings go back
    // as they were read.
    Value::Dictionary domain = prefs.copyDomain(TBXKVAppID);
    domain[tag == kRepeatRateTag ? TBXRepeatRate : TBXInitialDelay] = Value::real(value);
    prefs.setDomain(TBXKVAppID, domain);
}

void TBXKivrelPreferencePane::updatePersistentState(int selectedCell) {
    services_.preferences.setValue(TBXPersistentDoubleClick,
                                   Value::boolean(selectedCell == kPersistentDoubleTapCell),
                                   TBXKVAppID);
    syncPrefsAndNotifyAgent();
}

// Stores the colour in archived form, the same form readOverlayColor expects, and offers the
// default button only while the colour is not the system's.
void TBXKivrelPreferencePane::updateColorInfo(const Color& color, bool isTheSystemColor) {
    services_.preferences.setValue(TBXOverlayColor, Value::data(ColorArchive::archive(color)),
                                   TBXKVAppID);
    syncPrefsAndNotifyAgent();
    if (view_) view_->setDefaultColorButtonEnabled(!isTheSystemColor);
}

void TBXKivrelPreferencePane::chooseOverlayColor(const Color& current) {
    const std::optional<Color> chosen = services_.host.chooseColor(current);
    // No choice leaves the well and the stored colour as they were.
    if (!chosen) return;
    if (view_) view_->setOverlayColor(*chosen);
    // A picked colour never counts as the system's, even if it looks the same, so the default
    // button stays enabled.
    updateColorInfo(*chosen, false);
}

void TBXKivrelPreferencePane::useSystemColor() {
    // The colour is taken as it is now and stored as a fixed value, so a later change of the
    // desktop's highlight colour does not alter the overlay.
    const Color system = services_.appearance.selectedTextBackgroundColor();
    if (view_) view_->setOverlayColor(system);
    updateColorInfo(system, true);
    if (view_) view_->setDefaultColorButtonEnabled(false);
}

void TBXKivrelPreferencePane::autoUpdateChecked(bool on) {
    // The running updater is switched at once. The stored setting is what setUpUpdateChecker and
    // mainViewDidLoad read when the pane is next loaded, so the two must be changed together.
    services_.updater.setAutomaticallyChecksForUpdates(on);
    services_.preferences.setValue(UpdateChecker::kAutomaticChecksKey, Value::boolean(on),
                                   TBXKVAppID);
    syncPrefsAndNotifyAgent();
}

void TBXKivrelPreferencePane::checkForUpdates() {
    services_.updater.checkForUpdates();
}

}  // namespace kivrel
