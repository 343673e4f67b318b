// Holding the activation modifiers, the retry while nothing can be selected, and
// letting go.
#include <functional>

#include "SessionFixture.h"

namespace kivrel {
namespace {

using namespace test;
using ActivationTest = SessionTest;

TEST_F(ActivationTest, ControlThenOptionActivatesOnTheSecondChange) {
    s.holdModifiers(kControl);
    EXPECT_FALSE(controller().currentlyActive());
    EXPECT_FALSE(controller().window().isVisible());
    s.holdModifiers(kControl | kOption);
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_TRUE(controller().window().isVisible());
    EXPECT_EQ(controller().currentWindowID(), 11u);
    EXPECT_EQ(controller().startingWindowID(), 11u);
    EXPECT_EQ(controller().window().frame(), (Rect{100, 400, 500, 300}));
    EXPECT_TRUE(s.keyHandler->isObserving(kKeyDown));
}

TEST_F(ActivationTest, TheSelectionStartsOnTheFocusedWindowWhereFocusDoesNotRaise) {
    // A tiling window manager gives "logs" the focus and leaves the stacking as it is.
    s.desktop.setFocusedWindow(12);
    activate();
    EXPECT_EQ(controller().currentWindowID(), 12u);
    EXPECT_EQ(controller().startingWindowID(), 12u);
    // The rest of the list keeps the stacking: "shell" is still in front of "notes.txt".
    EXPECT_EQ(s.windows->indexForWindowWithID(11), 0);
    s.holdModifiers(0);
    // Focus on a window that is no candidate (not on screen, or floating above the normal
    // level): the frontmost ordinary window, as before.
    for (std::uint32_t focus : {99u, 0u}) {
        s.desktop.setFocusedWindow(focus);
        activate();
        EXPECT_EQ(controller().currentWindowID(), 12u) << focus;  // "logs" came forward above
        s.holdModifiers(0);
    }
}

TEST_F(ActivationTest, AnExtraModifierOrCapsLockBreaksTheExactMatch) {
    const std::uint32_t held[] = {kControl | kOption | kShift, kControl | kOption | kCapsLock,
                                  kControl | kOption | kCommand, kOption};
    for (std::uint32_t flags : held) {
        s.holdModifiers(flags);
        EXPECT_FALSE(controller().currentlyActive()) << std::hex << flags;
        s.holdModifiers(0);
    }
}

TEST_F(ActivationTest, AddingShiftDeactivatesAndBringsTheSelectionForward) {
    activate();
    tap(vk::RightArrow);  // to the editor's window, in the shell's pile
    ASSERT_EQ(controller().currentWindowID(), 21u);
    s.holdModifiers(kControl | kOption | kShift);
    EXPECT_FALSE(controller().currentlyActive());
    EXPECT_FALSE(controller().window().isVisible());
    EXPECT_EQ(front(), 21u);
    EXPECT_EQ(s.desktop.activeApplication(), 502);
    EXPECT_FALSE(s.keyHandler->isObserving(kKeyDown));
}

TEST_F(ActivationTest, OtherActivationModifiersFromTheSettings) {
    s.setSetting(TBXModifierMask, Value::integer(0x0100 | 0x0200));  // Command and Shift
    activate();
    EXPECT_FALSE(controller().currentlyActive());
    s.holdModifiers(kCommand | kShift);
    EXPECT_TRUE(controller().currentlyActive());
}

TEST_F(ActivationTest, AMaskStoredAsAStringFallsBackToControlAndOption) {
    s.setSetting(TBXModifierMask, Value::string("256"));
    activate();
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_EQ(controller().modifierKeyMask(), 0x1800u);
}

TEST_F(ActivationTest, AMaskOfNoModifierFallsBackToControlAndOption) {
    for (std::int64_t mask : {0x0000, 0x0400}) {  // none, caps lock alone
        s.setSetting(TBXModifierMask, Value::integer(mask));
        s.holdModifiers(kShift);
        s.holdModifiers(0);  // no modifier held: no selection
        EXPECT_FALSE(controller().currentlyActive()) << mask;
        activate();
        EXPECT_TRUE(controller().currentlyActive()) << mask;
        EXPECT_EQ(controller().modifierKeyMask(), 0x1800u) << mask;
        s.holdModifiers(0);
    }
}

TEST_F(ActivationTest, RetriesEveryTenthOfASecondWhileTheOverviewShows) {
    WindowInfo overview;
    overview.number = 99;
    overview.ownerName = "Dock";
    overview.title = "Overview";
    overview.layer = 4;
    overview.bounds = {0, 0, 1440, 900};
    s.desktop.addWindowInFront(overview);

    activate();
    EXPECT_FALSE(controller().currentlyActive());
    EXPECT_FALSE(controller().window().isVisible());
    // While waiting, the command keys still reach the applications.
    tap(vk::RightArrow);
    EXPECT_EQ(keysReceivedDown(), std::vector<std::uint16_t>{vk::RightArrow});

    s.advance(0.35);
    EXPECT_FALSE(controller().currentlyActive());
    s.desktop.closeWindow(99);
    s.advance(0.1);
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_EQ(controller().currentWindowID(), 11u);
}

TEST_F(ActivationTest, RetryEndsWhenTheModifiersAreReleased) {
    for (std::uint32_t w : {11u, 21u, 12u, 31u}) s.desktop.closeWindow(w);
    activate();
    s.advance(0.25);
    releaseModifiers();
    s.advance(0.2);
    EXPECT_EQ(s.runLoop.pending(s.controller.get(), "activateOverlay"), 0u);
    EXPECT_FALSE(controller().currentlyActive());
}

TEST_F(ActivationTest, AFloatingWindowIsSelectedOnlyWithoutOrdinaryOnes) {
    SimulatedSession& t = s;
    t.addWindow(5, 504, "Paint", "Tools", {10, 490, 100, 300}, 3);
    t.desktop.bringToFront(5);
    activate();
    EXPECT_EQ(controller().currentWindowID(), 11u);
    releaseModifiers();
    for (std::uint32_t w : {11u, 21u, 12u, 31u}) t.desktop.closeWindow(w);
    activate();
    EXPECT_EQ(controller().currentWindowID(), 5u);
}

TEST_F(ActivationTest, AnAgentOutsideAnInstalledPaneAsksToBeEnded) {
    s.bundles.setMainBundlePath("/media/disk/Kivrel.prefPane/Contents/Resources/KivrelAgent.app",
                                "/media/disk/Kivrel.prefPane");
    SimulatedSession& t = s;
    t.controller.reset();
    t.startAgent();
    activate();
    EXPECT_FALSE(controller().currentlyActive());
    EXPECT_EQ(t.bus.count(TBXKVAgentShouldTerminate), 1u);
}

TEST_F(ActivationTest, AnEmptyDomainGetsItsDefaultsStored) {
    activate();
    EXPECT_EQ(stored(TBXAnimate), Value::boolean(false));
    EXPECT_EQ(stored(TBXAutoRepeat), Value::boolean(true));
    EXPECT_EQ(stored(TBXRepeatRate), Value::real(1.0f));
    EXPECT_EQ(stored(TBXInitialDelay), Value::real(0.0f));
    EXPECT_FALSE(stored(TBXHWrap));
    tap(vk::RightArrow);
    releaseModifiers();  // the next read stores what the search wrote back
    EXPECT_EQ(stored(TBXHWrap), Value::boolean(true));
    EXPECT_EQ(stored(TBXVWrap), Value::boolean(true));
    EXPECT_EQ(stored(TBXHSort), Value::string("FirstSelected"));
    EXPECT_EQ(stored(TBXVSort), Value::string("FirstSelected"));
}

// Each step of a selection visits the settings store only where it synchronises, and
// reads the whole domain once there: at a modifier change, at the activation, at a
// direction search and at a move of the overlay. Keys that move nothing read nothing.
TEST_F(ActivationTest, EachStepReadsTheSettingsOnceAtEachSynchronisation) {
    using Visits = MemoryPreferences::Visits;
    activate();
    tap(vk::RightArrow);
    releaseModifiers();  // every default is stored by now: later reads write nothing
    struct Step {
        const char* what;
        std::function<void()> act;
        Visits expected;
    };
    const Step steps[] = {
        {"Control down", [&] { s.holdModifiers(kControl); }, {1, 1, 0}},
        {"Option down: change and activation",
         [&] { s.holdModifiers(kControl | kOption); },
         {2, 2, 0}},
        {"right arrow: the search and the move", [&] { tap(vk::RightArrow); }, {2, 2, 0}},
        {"under: the move only", [&] { tap(vk::Slash); }, {1, 1, 0}},
        {"escape: no move", [&] { tap(vk::Escape); }, {0, 0, 0}},
        {"release: a modifier change", [&] { releaseModifiers(); }, {1, 1, 0}},
    };
    for (const Step& step : steps) {
        s.preferences.resetVisits();
        step.act();
        const Visits& v = s.preferences.visits();
        EXPECT_EQ(v.synchronizations, step.expected.synchronizations) << step.what;
        EXPECT_EQ(v.reads, step.expected.reads) << step.what;
        EXPECT_EQ(v.writes, step.expected.writes) << step.what;
    }
}

}  // namespace
}  // namespace kivrel
