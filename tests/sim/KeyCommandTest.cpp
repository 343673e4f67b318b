// The command keys while a selection is up: moves, the repeat gate, cancel, snap,
// open-preferences and the keys that do nothing.
#include "SessionFixture.h"
#include "agent/RepeatGate.h"

namespace kivrel {
namespace {

using namespace test;
using KeyCommandTest = SessionTest;

TEST_F(KeyCommandTest, UpUpDownSearchesForwardForwardThenBack) {
    // A column of three windows at the left, away from the others.
    s.desktop.closeWindow(11);
    s.addWindow(41, 505, "Viewer", "bottom", {10, 10, 60, 60});
    s.addWindow(42, 505, "Viewer", "middle", {10, 80, 60, 60});
    s.addWindow(43, 505, "Viewer", "top", {10, 150, 60, 60});
    s.desktop.bringToFront(41);
    activate();
    ASSERT_EQ(controller().currentWindowID(), 41u);
    tap(vk::UpArrow);
    EXPECT_EQ(controller().currentWindowID(), 42u);
    EXPECT_FALSE(s.windows->checkBackEdge());
    tap(vk::UpArrow);
    EXPECT_EQ(controller().currentWindowID(), 43u);
    EXPECT_FALSE(s.windows->checkBackEdge());
    tap(vk::DownArrow);
    EXPECT_EQ(controller().currentWindowID(), 42u);
    EXPECT_TRUE(s.windows->checkBackEdge());
    EXPECT_EQ(controller().moves().movingInY, SelectionMoves::kUp);
    // None of the keys reached an application.
    EXPECT_TRUE(keysReceivedDown().empty());
}

TEST_F(KeyCommandTest, UnderWalksThePileAndStartsAgainAtItsTop) {
    activate();
    tap(vk::Slash);
    EXPECT_EQ(controller().currentWindowID(), 21u);
    tap(vk::Slash);
    EXPECT_EQ(controller().currentWindowID(), 11u);
}

TEST_F(KeyCommandTest, RepeatsWithTheDefaultsComeAFiftiethOfASecondApart) {
    activate();
    s.press(vk::Slash);  // under: 11 -> 21
    ASSERT_EQ(controller().currentWindowID(), 21u);
    s.advance(0.019);
    s.repeat(vk::Slash);
    EXPECT_EQ(controller().currentWindowID(), 21u) << "too soon";
    s.advance(0.002);
    s.repeat(vk::Slash);
    EXPECT_EQ(controller().currentWindowID(), 11u);
    s.advance(0.021);
    s.repeat(vk::Slash);
    EXPECT_EQ(controller().currentWindowID(), 21u);
}

TEST_F(KeyCommandTest, TheInitialDelayPutsOffTheFirstRepeat) {
    s.setSetting(TBXInitialDelay, Value::real(0.5f));
    activate();
    s.press(vk::Slash);
    s.advance(0.3);
    s.repeat(vk::Slash);
    EXPECT_EQ(controller().currentWindowID(), 21u);
    s.advance(0.221);  // 0.5 + 0.02 after the press
    s.repeat(vk::Slash);
    EXPECT_EQ(controller().currentWindowID(), 11u);
}

TEST_F(KeyCommandTest, OnlyMovementKeysRepeatAndOnlyWithAutoRepeatOn) {
    activate();
    s.press(vk::Space);  // preview: beeps
    s.advance(1);
    s.repeat(vk::Space);
    EXPECT_EQ(s.sound.beeps(), 1);

    s.setSetting(TBXAutoRepeat, Value::boolean(false));
    s.press(vk::Slash);
    s.advance(1);
    s.repeat(vk::Slash);
    EXPECT_EQ(controller().currentWindowID(), 21u);
}

// One held arrow with repeat on (gap 0.1 s: a stored rate of 1.0; first repeat after
// 0.5 s), and the keys repeat never lets through.
TEST(RepeatGate, LetsThroughNewPressesAndPacedRepeatsOfMovementKeys) {
    AgentSettings on;
    on.autoRepeat = true;
    on.repeatRate = 0.1f;
    on.initialDelay = 0.5f;
    AgentSettings off = on;
    off.autoRepeat = false;
    struct Step {
        bool repeat, movement;
        double at;
        const AgentSettings* settings;
        bool admitted;
    };
    // clang-format off
    const Step steps[] = {
        {false, true, 10.0, &on, true},    // a new press: always, the delay starts
        {true, true, 10.4, &on, false},    // within the initial delay
        {true, true, 10.53, &on, true},    // more than a fifth of the gap after the delay
        {true, true, 10.54, &on, false},   // sooner than a fifth of the gap
        {true, true, 10.551, &on, true},
        {true, false, 11.0, &on, false},   // not a movement key
        {true, true, 11.0, &off, false},   // repeat off
        {false, false, 11.0, &off, true},  // a new press of any key
    };
    // clang-format on
    RepeatGate gate;
    int i = 0;
    for (const Step& step : steps) {
        EXPECT_EQ(gate.admit(step.repeat, step.movement, step.at, *step.settings), step.admitted)
            << "step " << i;
        ++i;
    }
}

TEST_F(KeyCommandTest, CancelReturnsToTheStartingWindow) {
    activate();
    tap(vk::RightArrow);
    tap(vk::RightArrow);
    ASSERT_NE(controller().currentWindowID(), 11u);
    s.desktop.bringToFront(31);  // something else came forward meanwhile
    tap(vk::Escape);
    EXPECT_FALSE(controller().currentlyActive());
    EXPECT_EQ(front(), 11u);
    EXPECT_EQ(syntheticReturnKeyUps(), 1);
    releaseModifiers();  // nothing more happens
    EXPECT_EQ(syntheticReturnKeyUps(), 1);
    EXPECT_EQ(front(), 11u);
}

TEST_F(KeyCommandTest, TheSnapKeyEndsTheSelectionAndTheModifiersMustBePressedAgain) {
    activate();
    tap(vk::RightArrow);
    tap(vk::Return);
    EXPECT_FALSE(controller().currentlyActive());
    EXPECT_EQ(front(), 21u);
    s.advance(1);  // still held: no new selection until they are pressed again
    EXPECT_FALSE(controller().currentlyActive());
    releaseModifiers();
    activate();
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_EQ(controller().currentWindowID(), 21u);  // the frontmost window now
}

TEST_F(KeyCommandTest, CloseAndPreviewKeysAreConsumed) {
    activate();
    tap(vk::W);
    EXPECT_EQ(s.sound.beeps(), 0);
    tap(vk::Space);
    EXPECT_EQ(s.sound.beeps(), 1);
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_EQ(controller().currentWindowID(), 11u);
    EXPECT_TRUE(keysReceivedDown().empty());
}

TEST_F(KeyCommandTest, AKeyNotInTheTableReachesTheFrontmostApplicationUntouched) {
    activate();
    tap(vk::A);
    ASSERT_EQ(s.desktop.keysDelivered().size(), 2u);
    EXPECT_EQ(s.desktop.keysDelivered()[0], (SimDesktop::KeyDelivery{501, vk::A, true, false}));
    EXPECT_EQ(s.desktop.keysDelivered()[1], (SimDesktop::KeyDelivery{501, vk::A, false, false}));
    EXPECT_TRUE(controller().currentlyActive());
}

TEST_F(KeyCommandTest, CommandKeysReachApplicationsWhenNoSelectionIsUp) {
    tap(vk::RightArrow);
    activate();
    releaseModifiers();
    tap(vk::Return);
    EXPECT_EQ(keysReceivedDown(), (std::vector<std::uint16_t>{vk::RightArrow, vk::Return}));
}

TEST_F(KeyCommandTest, NothingOnThatSideBeepsUnlessBeepingIsOff) {
    s.setSetting(TBXHWrap, Value::boolean(false));
    activate();
    tap(vk::RightArrow);
    tap(vk::RightArrow);
    tap(vk::RightArrow);
    tap(vk::RightArrow);  // 31 is the rightmost: nothing further
    EXPECT_EQ(controller().currentWindowID(), 31u);
    EXPECT_EQ(s.sound.beeps(), 1);

    // clang-format off
    const std::pair<std::optional<Value>, int> beepSettings[] = {
        {std::nullopt, 1}, {Value::boolean(true), 1}, {Value::boolean(false), 0},
        {Value::integer(1), 0}, {Value::string("YES"), 0}};
    // clang-format on
    for (const auto& [setting, beeps] : beepSettings) {
        MemoryPreferences pane(s.store);
        pane.setValue(TBXShouldBeep, setting, TBXKVAppID);
        pane.synchronize(TBXKVAppID);
        int before = s.sound.beeps();
        tap(vk::RightArrow);
        EXPECT_EQ(s.sound.beeps() - before, beeps);
    }
}

TEST_F(KeyCommandTest, KeysAssignedInTheSettings) {
    s.setSetting(TBXUpPref, assignmentForKeyCode(vk::Q));
    s.setSetting(TBXUnderPref, Value::dictionary({{"keycode", Value::string("x")}}));
    s.setSetting(TBXSnapPref, Value::string("36"));  // not a dictionary: default kept
    activate();
    EXPECT_EQ(controller().keyCodes()[0], vk::Q);
    EXPECT_EQ(controller().keyCodes()[4], 0);
    EXPECT_EQ(controller().keyCodes()[10], vk::Return);
    tap(vk::UpArrow);  // no longer a command: reaches the application
    EXPECT_EQ(keysReceivedDown(), std::vector<std::uint16_t>{vk::UpArrow});
    // Deleting the setting restores the default at the next read.
    MemoryPreferences pane(s.store);
    pane.removeValue(TBXUpPref, TBXKVAppID);
    pane.synchronize(TBXKVAppID);
    SimDistributedNotifications(s.bus, "Kivrel")
        .post({TBXKVPrefsChanged, std::string(TBXKVAppID), {}});
    EXPECT_EQ(controller().keyCodes()[0], vk::UpArrow);
}

TEST_F(KeyCommandTest, OpenPreferencesSelectsThePanesWindowAndBringsItForward) {
    s.addWindow(51, 506, "System Preferences", "Kivrel", {200, 100, 600, 400});
    activate();
    tap(vk::Comma);
    EXPECT_EQ(controller().currentWindowID(), 51u);
    EXPECT_EQ(front(), 51u);
    EXPECT_EQ(s.desktop.activeApplication(), 506);
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_TRUE(s.workspace.opened().empty());
}

TEST_F(KeyCommandTest, OpenPreferencesOpensThePaneAndStartsAgainWhenItIsUp) {
    // Opening the pane starts the settings host with the pane's window.
    activate();
    tap(vk::RightArrow);
    tap(vk::Comma);
    EXPECT_EQ(s.workspace.opened(), std::vector<std::string>{controller().pathToPrefPane()});
    EXPECT_EQ(controller().currentWindowID(), 21u);  // the selection stays

    SimDistributedNotifications pane(s.bus, "Kivrel");
    pane.post({TBXKVPrefPaneLaunched, std::string(TBXKVAppID), {}});
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_EQ(controller().currentWindowID(),
              SimSystemPreferences::kWindow);  // the frontmost window by then

    releaseModifiers();  // no snap: the settings host stays in front
    EXPECT_EQ(front(), SimSystemPreferences::kWindow);
    EXPECT_EQ(syntheticReturnKeyUps(), 0);
    activate();
    tap(vk::RightArrow);
    releaseModifiers();  // the deactivation after that snaps again
    EXPECT_EQ(syntheticReturnKeyUps(), 1);
}

TEST_F(KeyCommandTest, TheCaptureKeyWithoutDebugOnlyStays) {
    activate();
    tap(vk::S);
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_EQ(controller().currentWindowID(), 11u);
    EXPECT_EQ(s.sound.beeps(), 0);
    EXPECT_TRUE(keysReceivedDown().empty());
}

TEST_F(KeyCommandTest, DiagnosticLinesOnlyWhileDebugIsOn) {
    activate();
    releaseModifiers();
    EXPECT_TRUE(s.log.lines().empty());
    s.setSetting(TBXShouldDebug, Value::boolean(true));
    activate();
    tap(vk::RightArrow);
    releaseModifiers();
    const std::vector<std::string> expected = {
        "Kivrel agent:    ActivateOverlay", "Kivrel agent:    moving to new window:notes.txt",
        "Kivrel agent:    moveOverlayToWindow:21", "Kivrel agent:    deactivateOverlay"};
    EXPECT_EQ(s.log.lines(), expected);
}

}  // namespace
}  // namespace kivrel
