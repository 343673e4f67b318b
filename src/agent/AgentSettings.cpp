/*
 * Turns the preference domain into one settings value and completes the domain on the way. read()
 * synchronises, copies the domain into a dictionary, adds missing defaults there and writes it
 * back only if something was added. The fields are then taken from that same copy: those the
 * defaults cover with at(), the others through entry(), which allows for absence.
 */
#include "agent/AgentSettings.h"

#include <string>

#include "base/ColorArchive.h"
#include "base/Constants.h"
#include "base/ValueConversions.h"
#include "model/CommandTable.h"
#include "platform/Preferences.h"

namespace kivrel {

namespace {

/// A setting the agent stores when the domain lacks it; the repeat timings only while
/// repeat is on.
struct StoredDefault {
    const char* key;
    Value value;
    bool onlyWithRepeat;
};

// The auto-repeat row must stand before the two timing rows: addMissingDefaults() looks it up with
// at() when it reaches them, which throws if the key is still absent.
const StoredDefault kStoredDefaults[] = {
    {TBXAnimate, Value::boolean(false), false},
    {TBXAutoRepeat, Value::boolean(true), false},
    {TBXRepeatRate, Value::real(1.0f), true},
    {TBXInitialDelay, Value::real(0.0f), true},
};

std::optional<Value> entry(const Value::Dictionary& d, const std::string& key) {
    auto it = d.find(key);
    if (it == d.end()) return std::nullopt;
    return it->second;
}

/// Puts in the stored defaults that apply; true when any was missing.
bool addMissingDefaults(Value::Dictionary& d) {
    bool added = false;
    for (const StoredDefault& s : kStoredDefaults) {
        if (s.onlyWithRepeat && !ValueConversions::boolValue(d.at(TBXAutoRepeat))) continue;
        // try_emplace leaves a stored value alone and reports whether it inserted; |= does not
        // short-circuit, so later rows are still tried.
        added |= d.try_emplace(s.key, s.value).second;
    }
    return added;
}

}  // namespace

std::vector<std::int32_t> AgentSettings::defaultKeyCodes() {
    std::vector<std::int32_t> codes;
    for (const CommandEntry& e : kCommandTable) codes.push_back(e.defaultKeyCode);
    return codes;
}

AgentSettings AgentSettings::read(Preferences& prefs, const AgentSettings& previous) {
    prefs.synchronize(TBXKVAppID);
    Value::Dictionary d = prefs.copyDomain(TBXKVAppID);
    if (addMissingDefaults(d)) {
        prefs.setDomain(TBXKVAppID, d);
        prefs.synchronize(TBXKVAppID);
    }

    AgentSettings s;
    s.animate = ValueConversions::boolValue(d.at(TBXAnimate));
    s.autoRepeat = ValueConversions::boolValue(d.at(TBXAutoRepeat));
    s.repeatRate = previous.repeatRate;
    s.initialDelay = previous.initialDelay;
    if (s.autoRepeat) {
        // A higher stored rate means a shorter gap: 1.0 gives about 0.1 and 0.5 gives about 0.6.
        s.repeatRate = static_cast<float>(1.1 - ValueConversions::floatValue(d.at(TBXRepeatRate)));
        s.initialDelay = ValueConversions::floatValue(d.at(TBXInitialDelay));
    }
    if (auto stored = entry(d, TBXOverlayColor); stored && stored->asData())
        s.overlayColor = ColorArchive::unarchive(*stored->asData());
    s.modifierMask = Preferences::integerOf(entry(d, TBXModifierMask));

    // Starting from the full default list keeps one code per command; an assignment that is absent
    // or yields no code leaves the default in its place.
    s.keyCodes = defaultKeyCodes();
    for (std::size_t i = 0; i < kCommandTable.size(); ++i) {
        std::optional<Value> assignment = entry(d, std::string(kCommandTable[i].settingsKey));
        if (!assignment) continue;
        if (auto code = keyCodeOfAssignment(*assignment)) s.keyCodes[i] = *code;
    }

    s.debug = Preferences::booleanOf(entry(d, TBXShouldDebug)).value_or(false);
    std::optional<Value> beep = entry(d, TBXShouldBeep);
    // An absent entry means on, but a present one counts only if asBoolean() yields true.
    s.beep = !beep || beep->asBoolean() == std::optional<bool>(true);
    s.hideHUD = Preferences::booleanOf(entry(d, TBXHideHUD)).value_or(false);
    s.showContent = Preferences::booleanOf(entry(d, TBXShowContent)).value_or(false);
    s.doubleTapToActivate =
        Preferences::booleanOf(entry(d, TBXActivateDoubleClick)).value_or(false);
    s.doubleTapForPersistent =
        Preferences::booleanOf(entry(d, TBXPersistentDoubleClick)).value_or(true);
    s.cycleAscending = Preferences::booleanOf(entry(d, TBXCycleAscending)).value_or(false);
    s.hotKeyToActivate = Preferences::booleanOf(entry(d, TBXActivateHotKey)).value_or(false);
    return s;
}

}  // namespace kivrel
