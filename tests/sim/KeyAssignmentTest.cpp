// Keys typed into the pane's key fields, the marks on keys assigned twice, and the
// activation modifiers, on the simulated desktop.
#include <gtest/gtest.h>

#include "base/Constants.h"
#include "model/CommandTable.h"
#include "sim/SimPaneSession.h"

namespace kivrel {
namespace {

// Drives the preference pane through a simulated session and checks three results of each change:
// the stored setting, what the view shows, and the alerts or change notices sent. SetUp opens the
// pane and clears the sheets this brings up, but the record of shown alerts is kept, so the tests
// compare counts with a baseline taken just before the action. Work the pane puts off to the next
// turn of the run loop happens at advance(0). The constants are positions in kCommandTable, and
// the same number picks the key field and the entry in keyCodes().
constexpr int kUnder = 4, kRight = 1, kPreview = 8;

class KeyAssignmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        p.store(TBXFirstLaunch, Value::date({800000000}));
        p.openPane();
        p.advance(0);  // the modifier matrix's click after selection
        // answerSheet() returns true as long as there was a sheet to answer, so the loop ends with
        // none left open to mix with a test's own.
        while (p.agent.alerts.answerSheet()) {
        }
    }
    // Null before the first alert; the tests assert that the count has grown before they
    // dereference it.
    const AlertRequest* lastAlert() const {
        const auto& shown = p.agent.alerts.shown();
        return shown.empty() ? nullptr : &shown.back();
    }

    SimPaneSession p;
};

TEST_F(KeyAssignmentTest, FreeKeysAreAssignedAndTakenOnesRefused) {
    struct Case {
        const char* what;
        int field;
        std::uint16_t key;
        std::optional<std::string> assigned;  // {"keycode": ...} written, else refused
        std::string fieldShows;
        std::string alert;  // the refusal's message
    };
    // The cases share one pane and build on each other: the first puts F on "under", which is why
    // the refused keys after it leave the field at "F", and why key 3 in the last case is already
    // its own and gives no alert.
    const Case cases[] = {
        {"F under", kUnder, 3, "3", "F", ""},
        {"keypad Enter", kRight, 76, "76", "\u2305", ""},
        {"Space is the preview key", kUnder, 49, std::nullopt, "F", "___ is already in use."},
        {"Left is the left key", kUnder, 123, std::nullopt, "F", "\u2190 is already in use."},
        {"the same key again: nothing", kUnder, 3, std::nullopt, "F", ""},
    };
    for (const Case& c : cases) {
        const std::size_t alerts = p.agent.alerts.shown().size();
        const std::size_t notices = p.agent.bus.count(TBXKVPrefsChanged);
        p.pane->captureKey(c.field, c.key);
        const std::string key(kCommandTable[static_cast<std::size_t>(c.field)].settingsKey);
        if (c.assigned) {
            // The key code is stored as text inside a dictionary, so key 3 becomes {"keycode":
            // "3"}.
            EXPECT_EQ(p.stored(key), Value::dictionary({{"keycode", Value::string(*c.assigned)}}))
                << c.what;
            EXPECT_EQ(p.pane->keyCodes()[static_cast<std::size_t>(c.field)], c.key) << c.what;
            EXPECT_EQ(p.agent.bus.count(TBXKVPrefsChanged), notices + 1) << c.what;
        }
        EXPECT_EQ(p.view.keyFields[c.field], c.fieldShows) << c.what;
        if (c.alert.empty()) {
            EXPECT_EQ(p.agent.alerts.shown().size(), alerts) << c.what;
        } else {
            ASSERT_EQ(p.agent.alerts.shown().size(), alerts + 1) << c.what;
            EXPECT_EQ(lastAlert()->message, c.alert);
            EXPECT_TRUE(lastAlert()->showsSuppression);
            // Closes the sheet without ticking the suppression box, so the next refusal still
            // shows an alert.
            EXPECT_TRUE(p.agent.alerts.answerSheet());
        }
    }
    // Ticking "do not show again" turns the next refusal into a beep.
    p.agent.alerts.answerNext({kAlertFirstButtonReturn, true});
    // This refusal still shows its sheet, and answering it is what records the tick; the same key
    // below then only beeps.
    p.pane->captureKey(kUnder, 49);
    EXPECT_TRUE(p.agent.alerts.answerSheet());
    const int beeps = p.agent.sound.beeps();
    const std::size_t alerts = p.agent.alerts.shown().size();
    p.pane->captureKey(kUnder, 49);
    EXPECT_EQ(p.agent.sound.beeps(), beeps + 1);
    EXPECT_EQ(p.agent.alerts.shown().size(), alerts);
    // After the refusals Space still belongs to the preview command.
    EXPECT_EQ(p.pane->keyCodes()[kPreview], 49);
}

TEST_F(KeyAssignmentTest, TwoEqualMovementKeysAreBothMarkedWithOneAlert) {
    // Written straight to the settings, because captureKey would refuse a key already in use. The
    // pane learns of it through readUserPrefs().
    p.store(TBXUpPref, assignmentForKeyCode(124));  // up on the right arrow too
    p.pane->readUserPrefs();
    // Counted after the read, so the one alert expected below comes from selecting the tab.
    const std::size_t alerts = p.agent.alerts.shown().size();
    p.view.selectTab(TBXKivrelPreferencePane::kKeysTab);
    EXPECT_TRUE(p.view.marks[0]);
    EXPECT_TRUE(p.view.marks[1]);
    EXPECT_FALSE(p.view.marks[2]);
    ASSERT_EQ(p.agent.alerts.shown().size(), alerts + 1);
    EXPECT_EQ(lastAlert()->message, "There are conflicts with the marked keys.");
    EXPECT_EQ(p.view.keyFields[0], "\u2192");
}

TEST_F(KeyAssignmentTest, TheLastModifierStaysAndGlyphsFollowTheMask) {
    EXPECT_EQ(p.view.modifiersText, "\u2303\u2325");
    p.pane->updateModifierStates(0x200, true);
    p.pane->updateModifierStates(0x100, true);
    // The glyphs keep a fixed order, whatever the order of ticking. The mask grows from 0x1800 by
    // 0x200 and 0x100 to 0x1B00.
    EXPECT_EQ(p.view.modifiersText, "\u21E7\u2303\u2325\u2318");
    EXPECT_EQ(p.stored(TBXModifierMask), Value::integer(0x1B00));
    // Taking 0x200, 0x100 and 0x800 from 0x1B00 leaves 0x1000, Control alone.
    for (std::uint32_t bit : {0x200u, 0x100u, 0x800u}) p.pane->updateModifierStates(bit, false);
    EXPECT_EQ(p.stored(TBXModifierMask), Value::integer(0x1000));
    EXPECT_EQ(p.view.modifiersText, "\u2303");

    const std::size_t alerts = p.agent.alerts.shown().size();
    // The box is cleared by hand because updateModifierStates() is called directly, without a
    // click in the view. The refusal leaves the box unticked until the next turn, while the stored
    // mask never changes.
    p.view.modifierBoxes = 0;  // the user unticked Control, the last one
    p.pane->updateModifierStates(0x1000, false);
    EXPECT_EQ(p.stored(TBXModifierMask), Value::integer(0x1000));
    ASSERT_EQ(p.agent.alerts.shown().size(), alerts + 1);
    EXPECT_EQ(lastAlert()->message, "At least one modifier must be set");
    EXPECT_EQ(p.view.modifierBoxes, 0u);
    p.advance(0);  // on the next turn it is ticked again
    EXPECT_EQ(p.view.modifierBoxes, 0x1000u);
}

TEST_F(KeyAssignmentTest, SelectingThePaneResavesTheModifiersOnTheNextTurn) {
    p.store(TBXModifierMask, Value::integer(0x1100));
    p.pane->willSelect();
    // Counted after willSelect(), so the extra notice can only come from the turn that follows.
    const std::size_t notices = p.agent.bus.count(TBXKVPrefsChanged);
    p.advance(0);
    EXPECT_EQ(p.agent.bus.count(TBXKVPrefsChanged), notices + 1);
    EXPECT_EQ(p.view.modifiersText, "\u2303\u2318");
    // The save must keep the newly stored Control and Command (0x1000 + 0x100), not put back the
    // mask the pane had shown since it was opened.
    EXPECT_EQ(p.stored(TBXModifierMask), Value::integer(0x1100));
}

}  // namespace
}  // namespace kivrel
