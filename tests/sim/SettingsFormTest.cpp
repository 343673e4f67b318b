// The pane's settings form on the simulated desktop: loading with the defaults it
// stores, and each control writing its setting.
#include <gtest/gtest.h>

#include "agent/AgentSettings.h"
#include "base/ColorArchive.h"
#include "base/Constants.h"
#include "sim/SimPaneSession.h"

namespace kivrel {
namespace {

using Pane = TBXKivrelPreferencePane;

// Drives the preference pane's form without a real window: values go into a simulated preference
// store, the pane reads them into a plain view object, and calls that stand for the controls write
// settings back. Tests check both ends, the fields of the view and the stored values, and count
// the change notices posted on the bus the agent shares. Values to be loaded must be stored before
// openPane, because the form is filled at that point. The agent's own reader is run over the same
// store in one test, to show that both sides take hand-edited values alike.
class SettingsFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Known to the pane already, so that opening it starts no agent.
        p.store(TBXFirstLaunch, Value::date({800000000}));
    }
    // The bus keeps a running total, so tests take the count before an action and compare the
    // difference.
    std::size_t notices() const { return p.agent.bus.count(TBXKVPrefsChanged); }

    SimPaneSession p;
};

TEST_F(SettingsFormTest, AnEmptyDomainGetsTheDefaultsAndOneNotice) {
    ASSERT_TRUE(p.createPane());
    // Taken after the pane is created, so that notices from its creation are not counted. This is
    // why the test goes through the steps singly instead of calling openPane.
    const std::size_t before = notices();
    p.pane->setView(&p.view);
    p.pane->readUserPrefs();
    // Ten missing settings are filled in below, yet the agent is told once, after the whole batch.
    EXPECT_EQ(notices(), before + 1);
    const std::pair<const char*, Value> defaults[] = {
        {TBXAnimate, Value::boolean(false)},
        {TBXAutoRepeat, Value::boolean(true)},
        {TBXRepeatRate, Value::real(1.0)},
        {TBXInitialDelay, Value::real(0.0)},
        {TBXHSort, Value::string("FirstSelected")},
        {TBXVSort, Value::string("FirstSelected")},
        {TBXHWrap, Value::boolean(true)},
        {TBXVWrap, Value::boolean(true)},
        {TBXModifierMask, Value::integer(0x1800)},
        {TBXOverlayColor,
         Value::data(ColorArchive::archive(p.agent.appearance.selectedTextBackgroundColor()))},
    };
    // The defaults are written to the store and not just shown, so the agent finds the same
    // values.
    for (const auto& [key, value] : defaults) EXPECT_EQ(p.stored(key), value) << key;
    EXPECT_EQ(p.view.checkboxes[Pane::kAnimateTag], false);
    EXPECT_EQ(p.view.checkboxes[Pane::kKeyRepeatTag], true);
    // Both follow the auto-repeat setting, which is on by default.
    EXPECT_TRUE(p.view.slidersEnabled && p.view.fieldsEnabled);
    // Items 54 and 57 are the "FirstSelected" entries of the horizontal and vertical menus; each
    // order has a separate item number in each menu.
    EXPECT_EQ(p.view.horizontalItem, 54);
    EXPECT_EQ(p.view.verticalItem, 57);
    EXPECT_EQ(p.view.cycleItem, Pane::kCycleDescendingItem);  // as the agent walks the pile
    EXPECT_EQ(p.view.modifiersText, "\u2303\u2325");
    EXPECT_EQ(p.view.keyFields[0], "\u2191");
    EXPECT_EQ(p.view.keyFields[8], "Space");
}

TEST_F(SettingsFormTest, StoredValuesAreKeptReducedOrReplaced) {
    // Holds the stored value before the pane opens and the one expected after. Valid values stay
    // as they are, the mask loses its caps lock bit (0x1C00 without 0x0400 is 0x1800), and a wrong
    // type or an empty mask gives the default.
    struct Case {
        const char* key;
        std::optional<Value> before;
        std::optional<Value> after;
    };
    const Case cases[] = {
        {TBXModifierMask, Value::integer(0x1900), Value::integer(0x1900)},
        {TBXModifierMask, Value::integer(0x1C00), Value::integer(0x1800)},  // caps lock dropped
        {TBXModifierMask, Value::string("x"), Value::integer(0x1800)},
        // No modifier left: as good as none (it would select with no key held).
        {TBXModifierMask, Value::integer(0), Value::integer(0x1800)},
        {TBXModifierMask, Value::integer(0x0400), Value::integer(0x1800)},  // caps lock alone
        {TBXHSort, Value::integer(3), Value::string("FirstSelected")},
        {TBXHSort, Value::string("Center"), Value::string("Center")},
        {TBXVSort, Value::string("LeadingEdge"), Value::string("LeadingEdge")},
        {TBXHWrap, Value::string("maybe"), Value::boolean(true)},
        {TBXVWrap, Value::boolean(false), Value::boolean(false)},
        {TBXAutoRepeat, Value::boolean(false), Value::boolean(false)},
    };
    for (const Case& c : cases) {
        // A new session per row, since a value repaired for one row would otherwise be what the
        // next row finds. It does not pass through SetUp, so the first-launch date is stored here
        // again.
        SimPaneSession fresh;
        fresh.preferences.setValue(TBXFirstLaunch, Value::date({800000000}), TBXKVAppID);
        fresh.preferences.setValue(c.key, c.before, TBXKVAppID);
        // Values set on this object reach the shared store when it is synchronized, which has to
        // happen before the pane opens and reads them.
        fresh.preferences.synchronize(TBXKVAppID);
        fresh.openPane();
        // A second reader over the same store, so the check covers what was saved.
        MemoryPreferences other(fresh.agent.store);
        EXPECT_EQ(other.copyValue(c.key, TBXKVAppID), c.after) << c.key;
    }
    // What the controls show for some of them.
    p.store(TBXHSort, Value::string("Center"));
    p.store(TBXVSort, Value::string("Sideways"));
    p.store(TBXModifierMask, Value::integer(0x1B00));
    p.store(TBXAutoRepeat, Value::boolean(false));
    p.openPane();
    EXPECT_EQ(p.view.horizontalItem, 60);  // its own item, not none
    EXPECT_EQ(p.view.verticalItem, -1);    // an unknown order selects nothing
    EXPECT_EQ(p.view.modifiersText, "\u21E7\u2303\u2325\u2318");
    EXPECT_EQ(p.view.modifierBoxes, 0x1B00u);
    // With auto-repeat off, its sliders and their number fields must both be disabled.
    EXPECT_FALSE(p.view.slidersEnabled || p.view.fieldsEnabled);
}

TEST_F(SettingsFormTest, HandEditedValuesShowAsTheAgentReadsThem) {
    // Numbers and strings where booleans and numbers belong, as a text editor leaves them.
    p.store(TBXAnimate, Value::integer(1));
    p.store(TBXAutoRepeat, Value::string("YES"));
    p.store(TBXRepeatRate, Value::string("0.5"));
    p.store(TBXInitialDelay, Value::string("0.25 s"));
    p.openPane();
    EXPECT_TRUE(p.view.checkboxes[Pane::kAnimateTag]);
    EXPECT_TRUE(p.view.checkboxes[Pane::kKeyRepeatTag]);
    // The string "0.5" is read as a number, and for the delay below the leading 0.25 is taken and
    // the unit after it ignored.
    EXPECT_FLOAT_EQ(p.view.sliders[Pane::kRepeatRateTag], 0.5f);
    EXPECT_FLOAT_EQ(p.view.sliders[Pane::kInitialDelayTag], 0.25f);
    EXPECT_TRUE(p.view.slidersEnabled);
    // The agent reads the same values the same way.
    MemoryPreferences agentSide(p.agent.store);
    const AgentSettings agent = AgentSettings::read(agentSide, AgentSettings{});
    EXPECT_TRUE(agent.animate);
    EXPECT_TRUE(agent.autoRepeat);
    // The slider and the agent run in opposite directions for this setting: a stored 0.5 becomes
    // 1.1 - 0.5 = 0.6, and a higher slider value gives a smaller agent value. The initial delay is
    // taken over unchanged.
    EXPECT_FLOAT_EQ(agent.repeatRate, 1.1f - 0.5f);
    EXPECT_FLOAT_EQ(agent.initialDelay, 0.25f);
}

TEST_F(SettingsFormTest, EachControlWritesItsSetting) {
    p.openPane();
    // One control action, the setting it should write, and whether a notice to the agent should go
    // out at once.
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* key;
        Value value;
        bool notifies;
    };
    // The rows run in order on one open pane. The menus share popUpSelected, so the item number
    // decides which setting is written: 58 sets the horizontal order, 56 the vertical one and 51
    // the cycle direction. The slider values 0.5 and 0.25 are exact in binary, so the float passed
    // in equals the stored real.
    const Case cases[] = {
        {"animate", [&] { p.pane->enableChecked(Pane::kAnimateTag, true); }, TBXAnimate,
         Value::boolean(true), true},
        {"wrap", [&] { p.pane->enableChecked(Pane::kVerticalWrapTag, false); }, TBXVWrap,
         Value::boolean(false), true},
        {"repeat", [&] { p.pane->enableChecked(Pane::kKeyRepeatTag, false); }, TBXAutoRepeat,
         Value::boolean(false), true},
        {"horizontal order", [&] { p.pane->popUpSelected(58); }, TBXHSort,
         Value::string("LeadingEdge"), true},
        {"vertical order", [&] { p.pane->popUpSelected(56); }, TBXVSort,
         Value::string("BottomEdge"), true},
        {"horizontal order by position", [&] { p.pane->popUpSelected(62); }, TBXHSort,
         Value::string("Nearest"), true},
        {"vertical order by position", [&] { p.pane->popUpSelected(63); }, TBXVSort,
         Value::string("Nearest"), true},
        {"cycle", [&] { p.pane->popUpSelected(51); }, TBXCycleAscending, Value::boolean(false),
         true},
        {"slider: no notice", [&] { p.pane->changeSlider(Pane::kInitialDelayTag, 0.5f); },
         TBXInitialDelay, Value::real(0.5), false},
        {"rate slider", [&] { p.pane->changeSlider(Pane::kRepeatRateTag, 0.25f); }, TBXRepeatRate,
         Value::real(0.25), false},
        {"persistent", [&] { p.pane->updatePersistentState(75); }, TBXPersistentDoubleClick,
         Value::boolean(false), true},
        {"updates", [&] { p.pane->autoUpdateChecked(true); }, "automaticUpdateChecks",
         Value::boolean(true), true},
    };
    for (const Case& c : cases) {
        const std::size_t before = notices();
        c.act();
        EXPECT_EQ(notices(), before + (c.notifies ? 1 : 0)) << c.what;
        // A slider change stays in the pane's own preferences object until they are synchronized;
        // without this step the stored value would still be the old one.
        if (!c.notifies) p.preferences.synchronize(TBXKVAppID);  // as the next notice does
        EXPECT_EQ(p.stored(c.key), c.value) << c.what;
    }
    // Left over from the "repeat" row, which switched auto-repeat off; the next line likewise
    // checks that the "updates" row reached the updater as well as the store.
    EXPECT_FALSE(p.view.slidersEnabled);
    EXPECT_TRUE(p.updater.automaticallyChecksForUpdates());
}

TEST_F(SettingsFormTest, DoubleTapForcesThePersistentChoice) {
    // Starts from false, so that the true found later must come from the double-tap box.
    p.store(TBXPersistentDoubleClick, Value::boolean(false));
    p.openPane();
    p.pane->enableChecked(Pane::kDoubleTapTag, true);
    // Cell 74 stands for true and 75 for false. Switching double tap on selects 74 and blocks 75,
    // and stores both settings.
    EXPECT_EQ(p.view.persistentCell, 74);
    EXPECT_FALSE(p.view.persistentCell75Enabled);
    EXPECT_EQ(p.stored(TBXPersistentDoubleClick), Value::boolean(true));
    EXPECT_EQ(p.stored(TBXActivateDoubleClick), Value::boolean(true));
    p.pane->enableChecked(Pane::kDoubleTapTag, false);
    // Switching it off makes the choice free again but does not bring back the false from before.
    EXPECT_TRUE(p.view.persistentCell75Enabled);
    EXPECT_EQ(p.stored(TBXPersistentDoubleClick), Value::boolean(true));  // left as it was
}

// The button depends on the source of the colour, not on its components: the same colour leaves it
// disabled when it comes from the system and enables it when the user picked it.
TEST_F(SettingsFormTest, TheDefaultColourButtonFollowsWhereTheColourCameFrom) {
    p.openPane();
    p.pane->useSystemColor();
    EXPECT_FALSE(p.view.defaultColorEnabled);
    const Color system = p.agent.appearance.selectedTextBackgroundColor();
    EXPECT_EQ(p.view.overlayColor, std::optional<Color>(system));
    // The same components picked in the colour panel: a colour of the user's own.
    p.pane->updateColorInfo(system, false);
    EXPECT_TRUE(p.view.defaultColorEnabled);
    p.pane->updateColorInfo({1, 0, 0, 1}, false);
    // Picking a colour also saves it, in archived form rather than as separate components.
    EXPECT_EQ(p.stored(TBXOverlayColor), Value::data(ColorArchive::archive({1, 0, 0, 1})));
}

}  // namespace
}  // namespace kivrel
