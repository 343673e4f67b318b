// A double tap of the activation modifiers, the selection it leaves up without any key
// held, and the direction of the under key.
#include <functional>

#include "SessionFixture.h"

namespace kivrel {
namespace {

using namespace test;

constexpr std::uint16_t kC = 8;  // a key that is no command

class PersistentSelectionTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        s.setSetting(TBXActivateDoubleClick, Value::boolean(true));
    }
    /// One press and release of the activation modifiers, held `held` seconds.
    void tapModifiers(double held = 0.05) {
        activate();
        s.advance(held);
        releaseModifiers();
    }
    void doubleTap(double gap = 0.15) {
        tapModifiers();
        s.advance(gap);
        tapModifiers();
    }
    bool persistent() const { return controller().persistentSelection(); }
    bool traced(const std::string& what) const {
        const auto& lines = s.trace.lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(what) != std::string::npos;
        });
    }
};

TEST_F(PersistentSelectionTest, ADoubleTapLeavesTheSelectionUpAndTakesTheKeyboard) {
    doubleTap();
    ASSERT_TRUE(persistent());
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_TRUE(controller().window().isVisible());
    EXPECT_TRUE(s.keyboard.wholeKeyboardHeld());
    EXPECT_TRUE(traced("persistent selection starts"));
    // The command keys work alone; a key that is no command goes nowhere and beeps.
    tap(vk::RightArrow);
    EXPECT_EQ(controller().currentWindowID(), 21u);
    const std::size_t delivered = keysReceivedDown().size();
    tap(kC);
    EXPECT_EQ(keysReceivedDown().size(), delivered);
    EXPECT_EQ(s.sound.beeps(), 1);
    EXPECT_TRUE(persistent());
}

TEST_F(PersistentSelectionTest, WhatIsNoDoubleTap) {
    struct Case {
        const char* name;
        std::function<void()> steps;
    };
    const Case cases[] = {
        {"a single tap", [this] { tapModifiers(); }},
        {"a second tap too late", [this] { doubleTap(0.5); }},
        {"a key between the taps",
         [this] {
             tapModifiers();
             tap(kC);
             tapModifiers();
         }},
        {"a chord: Ctrl+Alt+C, then a tap",
         [this] {
             activate();
             s.press(kC);
             s.release(kC);
             releaseModifiers();
             s.advance(0.1);
             tapModifiers();
         }},
        {"Shift added to the first tap",
         [this] {
             activate();
             s.holdModifiers(kControl | kOption | kShift);
             releaseModifiers();
             tapModifiers();
         }},
        {"the first press held",
         [this] {
             tapModifiers(0.6);
             s.advance(0.1);
             tapModifiers();
         }},
        {"the second press held",
         [this] {
             tapModifiers();
             s.advance(0.1);
             tapModifiers(0.6);
         }},
        {"an arrow during the second press",
         [this] {
             tapModifiers();
             s.advance(0.1);
             activate();
             tap(vk::RightArrow);
             releaseModifiers();
         }},
        {"Ctrl+Alt+Right twice, quickly: two moves",
         [this] {
             for (int move = 1; move <= 2; ++move) {
                 const std::uint32_t before = front();
                 activate();
                 tap(vk::RightArrow);
                 releaseModifiers();
                 EXPECT_NE(front(), before) << "move " << move;
                 s.advance(0.1);
             }
         }},
    };
    // Keys the agent takes reach the listener too, or (a window manager owning the
    // chords, a grab of the agent's own) only the agent.
    for (bool takenKeysUnheard : {false, true}) {
        s.keyboard.setTakenKeysUnheard(takenKeysUnheard);
        for (const Case& c : cases) {
            SCOPED_TRACE(takenKeysUnheard ? "taken keys unheard" : "every key heard");
            c.steps();
            EXPECT_FALSE(persistent()) << c.name;
            EXPECT_FALSE(controller().currentlyActive()) << c.name;
            EXPECT_FALSE(s.keyboard.wholeKeyboardHeld()) << c.name;
            s.advance(1);
        }
    }
    // With the setting off, a double tap is two taps.
    s.setSetting(TBXActivateDoubleClick, Value::boolean(false));
    doubleTap();
    EXPECT_FALSE(persistent());
}

TEST_F(PersistentSelectionTest, TapsAreTimedAsTheyWereMadeNotAsLateAsTheyAreRead) {
    // A busy agent reads each change a second late; the platform's times say when the
    // user made them: 50 ms presses, 100 ms apart.
    const std::pair<std::uint32_t, double> changes[] = {
        {kControl, 1000.00}, {kControl | kOption, 1000.01}, {kControl, 1000.06}, {0, 1000.07},
        {kControl, 1000.16}, {kControl | kOption, 1000.17}, {kControl, 1000.22}, {0, 1000.23}};
    for (const auto& [flags, at] : changes) {
        s.advance(1);
        s.keyboard.setModifiersAt(flags, at);
    }
    EXPECT_TRUE(persistent());
    tap(vk::Escape);
    // Read promptly but made slowly: no double tap.
    for (const auto& [flags, at] : changes) s.keyboard.setModifiersAt(flags, 10 * at);
    EXPECT_FALSE(persistent());
}

TEST_F(PersistentSelectionTest, HowAPersistentSelectionEnds) {
    using Kind = SessionInterruptions::Kind;
    // Only a selection that stays up by itself listens: a held one ends with its keys.
    activate();
    EXPECT_FALSE(s.interrupt(Kind::kPointerButton));
    releaseModifiers();
    s.advance(1);
    struct Case {
        const char* name;
        std::function<void()> end;
        const char* reason;
        std::uint32_t front;  // the window in front afterwards
    };
    const Case cases[] = {
        {"Escape", [this] { tap(vk::Escape); }, "Escape", 11},
        {"Return", [this] { tap(vk::Return); }, "Return", 21},
        {"a third tap", [this] { tapModifiers(); }, "tap", 21},
        {"a minute without a key", [this] { s.advance(60.5); }, "timeout", 11},
        // Nothing keeps the screen from locking: taken away, the session ends it as Escape.
        {"the session locks", [this] { s.interrupt(Kind::kLocked); }, "session locked", 11},
        {"the machine goes to sleep", [this] { s.interrupt(Kind::kSleeping); }, "sleep", 11},
        {"the screen saver starts", [this] { s.interrupt(Kind::kScreenSaver); }, "screen saver",
         11},
        {"a mouse button", [this] { s.interrupt(Kind::kPointerButton); }, "mouse button", 11},
    };
    for (const Case& c : cases) {
        doubleTap();
        ASSERT_TRUE(persistent()) << c.name;
        s.advance(30);  // a key restarts the minute
        tap(vk::RightArrow);
        ASSERT_EQ(controller().currentWindowID(), 21u) << c.name;
        s.advance(30);
        c.end();
        EXPECT_FALSE(persistent()) << c.name;
        EXPECT_FALSE(controller().window().isVisible()) << c.name;
        EXPECT_FALSE(s.keyboard.wholeKeyboardHeld()) << c.name;
        EXPECT_FALSE(s.keyHandler->isObserving(kKeyDown)) << c.name;
        EXPECT_FALSE(s.interruptions.watching()) << c.name;
        EXPECT_EQ(controller().persistentEndReason(), c.reason) << c.name;
        EXPECT_TRUE(traced(std::string("persistent selection ends: ") + c.reason)) << c.name;
        EXPECT_EQ(front(), c.front) << c.name;
        // Keys reach the applications again.
        const std::size_t delivered = keysReceivedDown().size();
        tap(kC);
        EXPECT_EQ(keysReceivedDown().size(), delivered + 1) << c.name;
        // Bring the shell forward again for the next case.
        s.desktop.bringToFront(11);
        s.desktop.setActiveApplication(501);
        s.advance(1);
    }
}

TEST_F(PersistentSelectionTest, AQuickChordWithAnotherKeyIsNoClosingTap) {
    // The agent holds the keyboard: no listener hears the T, only the agent.
    s.keyboard.setTakenKeysUnheard(true);
    doubleTap();
    ASSERT_TRUE(persistent());
    activate();
    tap(kC);
    releaseModifiers();
    EXPECT_TRUE(persistent());
    EXPECT_EQ(s.sound.beeps(), 1);  // no command: the key went nowhere
    tapModifiers();
    EXPECT_FALSE(persistent());
    EXPECT_EQ(controller().persistentEndReason(), "tap");
}

TEST_F(PersistentSelectionTest, TheSelectedWindowClosedMovesOnAndTheLastWindowClosedEndsIt) {
    doubleTap();
    tap(vk::RightArrow);
    ASSERT_EQ(controller().currentWindowID(), 21u);
    ASSERT_TRUE(s.desktop.closeWindow(21));
    s.advance(0.2);  // the follow loop notices
    EXPECT_TRUE(persistent());
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_NE(controller().currentWindowID(), 21u);
    for (std::uint32_t w : {11u, 12u, 31u}) s.desktop.closeWindow(w);
    s.advance(0.2);
    EXPECT_FALSE(persistent());
    EXPECT_EQ(controller().persistentEndReason(), "no window left");
    EXPECT_FALSE(s.keyboard.wholeKeyboardHeld());
}

TEST_F(PersistentSelectionTest, TheStartWindowClosedLeavesEscapeNothingToGoBackToButTheKeyboard) {
    doubleTap();
    tap(vk::RightArrow);
    ASSERT_TRUE(s.desktop.closeWindow(11));
    s.advance(0.2);
    EXPECT_TRUE(persistent());
    EXPECT_EQ(controller().currentWindowID(), 21u);  // the selection is still there
    tap(vk::Escape);
    EXPECT_FALSE(persistent());
    EXPECT_FALSE(s.keyboard.wholeKeyboardHeld());
    const std::size_t delivered = keysReceivedDown().size();
    tap(kC);
    EXPECT_EQ(keysReceivedDown().size(), delivered + 1);
}

TEST_F(PersistentSelectionTest, WithoutTheKeyboardTheDoubleTapEndsAsAReleaseDoes) {
    s.keyboard.setRefusesWholeKeyboard(true);
    doubleTap();
    EXPECT_FALSE(persistent());
    EXPECT_FALSE(controller().currentlyActive());
}

TEST_F(PersistentSelectionTest, StayingUpOnlyWhileHeldMakesTheSecondTapAnOrdinarySelection) {
    s.setSetting(TBXPersistentDoubleClick, Value::boolean(false));
    doubleTap();
    EXPECT_FALSE(persistent());
    // Tap, then press and hold: the selection lasts while held.
    tapModifiers();
    s.advance(0.1);
    activate();
    s.advance(1);
    tap(vk::RightArrow);
    EXPECT_TRUE(controller().currentlyActive());
    releaseModifiers();
    EXPECT_FALSE(controller().currentlyActive());
    EXPECT_EQ(front(), 21u);
}

TEST_F(PersistentSelectionTest, TheUnderKeyWalksThePileEitherWay) {
    // A third window in the shell's pile, under both.
    s.addWindow(41, 504, "Calendar", "week", {300, 350, 300, 300});
    struct Case {
        bool ascending;
        bool shift;
        std::vector<std::uint32_t> walk;  // from the shell
    };
    const Case cases[] = {
        {false, false, {21, 41, 11}},
        {true, false, {41, 21, 11}},
        {false, true, {41, 21, 11}},
        {true, true, {21, 41, 11}},
    };
    for (const Case& c : cases) {
        s.setSetting(TBXCycleAscending, Value::boolean(c.ascending));
        doubleTap();
        ASSERT_TRUE(persistent());
        if (c.shift) s.holdModifiers(kShift);
        std::vector<std::uint32_t> walk;
        for (int i = 0; i < 3; ++i) {
            tap(vk::Slash);
            walk.push_back(controller().currentWindowID());
        }
        EXPECT_EQ(walk, c.walk) << c.ascending << c.shift;
        releaseModifiers();
        tap(vk::Escape);
        s.advance(1);
    }
}

TEST_F(PersistentSelectionTest, TheTutorialTeachesItAndItsFirstExerciseCanBeDoneWithIt) {
    SimDistributedNotifications(s.bus, "Kivrel").post({TBXKVRunTutorial, std::nullopt, {}});
    ASSERT_TRUE(s.tutorial.isOpen());
    EXPECT_TRUE(s.tutorial.keys().doubleTap);
    doubleTap();
    ASSERT_TRUE(persistent());
    tap(vk::RightArrow);
    tap(vk::Return);
    EXPECT_EQ(controller().tutorialStep(), 3);  // the second exercise is next
    EXPECT_EQ(front(), SimTutorialWindows::kSecond);
}

}  // namespace
}  // namespace kivrel
