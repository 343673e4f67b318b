// The tutorial: three exercises on the agent's own three windows.
#include <functional>

#include "SessionFixture.h"

namespace kivrel {
namespace {

using namespace test;
using TutorialTest = SessionTest;
using Hint = TutorialHint;

// Starts the tutorial with a notice, then plays it with key taps and modifier releases while
// comparing the controller's step, the visible hints and the selected or front window. The
// controller moves the step on at each wanted key; a release either finishes the exercise or, when
// it comes too early, goes back to where that exercise began. Finishing the last exercise stores
// nothing: the done flag is written when the tutorial is closed, by the user or by a second start.
TEST_F(TutorialTest, TheHintsNameTheKeysAndModifiersInForce) {
    // The two bits combine to 0x1100 and must come out as two symbols, Control before Command. All
    // settings are stored before the notice, so the hints can be built from them.
    s.setSetting(TBXModifierMask, Value::integer(0x1000 | 0x0100));  // Control and Command
    s.setSetting("moveRightHotKey", Value::dictionary({{"keycode", Value::integer(2)}}));   // D
    s.setSetting("moveUnderHotKey", Value::dictionary({{"keycode", Value::integer(12)}}));  // Q
    SimDistributedNotifications(s.bus, "Kivrel").post({TBXKVRunTutorial, std::nullopt, {}});
    ASSERT_TRUE(s.tutorial.isOpen());
    EXPECT_EQ(s.tutorial.keys().modifiers, "\u2303\u2318");
    EXPECT_EQ(s.tutorial.keys().right, "D");
    EXPECT_EQ(s.tutorial.keys().under, "Q");
    EXPECT_EQ(s.tutorial.keys().left, "\u2190");  // unchanged: the arrow
}

TEST_F(TutorialTest, TheThreeExercisesWithEveryEarlyReleaseAndWrongKey) {
    SimDistributedNotifications(s.bus, "Kivrel").post({TBXKVRunTutorial, std::nullopt, {}});
    ASSERT_TRUE(s.tutorial.isOpen());
    EXPECT_EQ(front(), SimTutorialWindows::kFirst);
    EXPECT_EQ(s.processes.agentActivations(), 1);

    constexpr std::uint32_t k1 = SimTutorialWindows::kFirst, k2 = SimTutorialWindows::kSecond;
    // One action and the state expected right after it. The rows form a single run: each starts
    // from the state the previous one left, so a row cannot be moved or dropped alone.
    struct Step {
        const char* what;
        std::function<void()> act;
        int step;
        // The full set, not just the new hints: a hint missing here is checked to be hidden. Going
        // back from step 5 to 3, for example, must hide Step4 again.
        std::vector<Hint> shown;
        // Zero leaves the window unchecked.
        std::uint32_t selected;  // the selection, or the window in front once it ended
    };
    // Taken before the rows run, so that beeps from the start do not count.
    const int beepsBefore = s.sound.beeps();
    // clang-format off
    const Step steps[] = {
        {"first selection", [&] { activate(); }, 1, {Hint::Step1}, k1},
        {"let go too early", [&] { releaseModifiers(); }, 0, {}, k1},
        {"first selection again", [&] { activate(); }, 1, {Hint::Step1}, k1},
        {"right", [&] { tap(vk::RightArrow); }, 2, {Hint::Step1, Hint::Step2}, k2},
        {"let go: the selection comes forward", [&] { releaseModifiers(); }, 3, {Hint::Step1, Hint::Step2}, k2},
        {"second selection", [&] { activate(); }, 4, {Hint::Step1, Hint::Step2, Hint::Step4}, k2},
        {"right does nothing now", [&] { tap(vk::RightArrow); }, 4, {Hint::Step1, Hint::Step2, Hint::Step4}, k2},
        {"left", [&] { tap(vk::LeftArrow); }, 5, {Hint::Step1, Hint::Step2, Hint::Step4}, 0},
        {"let go after one", [&] { releaseModifiers(); }, 3, {Hint::Step1, Hint::Step2}, k2},
        {"second selection again", [&] { activate(); }, 4, {Hint::Step1, Hint::Step2, Hint::Step4}, k2},
        {"left", [&] { tap(vk::LeftArrow); }, 5, {Hint::Step1, Hint::Step2, Hint::Step4}, 0},
        {"up", [&] { tap(vk::UpArrow); }, 6, {Hint::Step1, Hint::Step2, Hint::Step4, Hint::Step6}, 0},
        {"let go", [&] { releaseModifiers(); }, 7, {Hint::Step1, Hint::Step2, Hint::Step4, Hint::Step6}, 0},
        {"third selection", [&] { activate(); }, 8, {Hint::Step1, Hint::Step2, Hint::Step4, Hint::Step6}, 0},
        {"under", [&] { tap(vk::Slash); }, 9, {Hint::Step1, Hint::Step2, Hint::Step4, Hint::Step6, Hint::Step10}, 0},
        {"let go after one under", [&] { releaseModifiers(); }, 7, {Hint::Step1, Hint::Step2, Hint::Step4, Hint::Step6}, 0},
        {"third selection again", [&] { activate(); }, 8, {Hint::Step1, Hint::Step2, Hint::Step4, Hint::Step6}, 0},
        {"under", [&] { tap(vk::Slash); }, 9, {Hint::Step1, Hint::Step2, Hint::Step4, Hint::Step6, Hint::Step10}, 0},
        {"under", [&] { tap(vk::Slash); }, 10, {Hint::Step1, Hint::Step2, Hint::Step4, Hint::Step6, Hint::Step10, Hint::Step12}, 0},
        {"let go: complete", [&] { releaseModifiers(); }, 10, {Hint::Step1, Hint::Step2, Hint::Step4, Hint::Step6, Hint::Step10, Hint::Step12}, 0},
    };
    // clang-format on
    const Hint all[] = {Hint::Step1, Hint::Step2,  Hint::Step4,
                        Hint::Step6, Hint::Step10, Hint::Step12};
    // In the second exercise the step goes 3, 4 and 5 with the selection and one left; letting go
    // there returns to 3. With left and up it reaches 6, and letting go gives 7, the start of the
    // third. That one needs two taps of the under key, so a release after one falls from 9 to 7,
    // while a release after two stays at 10.
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(controller().tutorialStep(), step.step) << step.what;
        for (Hint h : all) {
            const bool expected =
                std::find(step.shown.begin(), step.shown.end(), h) != step.shown.end();
            EXPECT_EQ(s.tutorial.hintVisible(h), expected)
                << step.what << " hint " << static_cast<int>(h);
        }
        // Rows are picked by their label, so renaming "left" would silently drop this check. Those
        // rows hold zero as their window; here it is enough that the selection has left k2.
        if (controller().currentlyActive() && std::string(step.what) == "left") {
            EXPECT_NE(controller().currentWindowID(), k2) << "left moves";
        }
        if (step.selected != 0) {
            // After a release there is no selection to ask, so the front window stands in for it.
            // For "let go too early" that is k1, which never moved.
            const std::uint32_t where =
                controller().currentlyActive() ? controller().currentWindowID() : front();
            EXPECT_EQ(where, step.selected) << step.what;
        }
    }
    // The run includes a right tap at step 4 that changes nothing, which must not sound either.
    EXPECT_EQ(s.sound.beeps(), beepsBefore) << "a key the exercise does not want is silent";
    EXPECT_EQ(s.tutorial.completionTitle(), "Snap Away");

    // Done: every later selection stays where it starts.
    activate();
    // Remembered rather than written as a fixed window, because the claim is that the tap does not
    // move the selection, wherever it begins.
    const std::uint32_t start = controller().currentWindowID();
    tap(vk::RightArrow);
    EXPECT_EQ(controller().currentWindowID(), start);
    releaseModifiers();
    // Completing the exercises is not enough to set the flag.
    EXPECT_FALSE(stored(TBXTutorialDone));

    // Closing a window ends the tutorial for good.
    s.tutorial.clickClose();
    EXPECT_FALSE(s.tutorial.isOpen());
    EXPECT_FALSE(controller().tutorialMode());
    EXPECT_EQ(stored(TBXTutorialDone), Value::boolean(true));
    activate();
    // Window 11 belongs to the session and not to the tutorial, so selecting it shows that the
    // restriction to the tutorial's windows was lifted.
    EXPECT_EQ(controller().currentWindowID(), 11u) << "the other windows take part again";
}

TEST_F(TutorialTest, OnlyTheTutorialsWindowsTakePartAndASecondStartBeginsAgain) {
    SimDistributedNotifications(s.bus, "Kivrel").post({TBXKVRunTutorial, std::nullopt, {}});
    activate();
    tap(vk::RightArrow);
    tap(vk::LeftArrow);
    // Window 11 is on screen as well, but moving right and back must not land on it.
    EXPECT_NE(controller().currentWindowID(), 11u);
    EXPECT_TRUE(s.tutorial.hintVisible(Hint::Step2));
    releaseModifiers();
    // This notice names the application as its object while the first had none; both start the
    // tutorial.
    SimDistributedNotifications(s.bus, "Kivrel")
        .post({TBXKVRunTutorial, std::string(TBXKVAppID), {}});
    EXPECT_EQ(s.tutorial.opened(), 2);
    // The right tap had taken the first run beyond its start; none of that progress is carried
    // over.
    EXPECT_EQ(controller().tutorialStep(), 0);
    EXPECT_FALSE(s.tutorial.hintVisible(Hint::Step2));
    EXPECT_EQ(stored(TBXTutorialDone), Value::boolean(true)) << "the first run was closed";
}

}  // namespace
}  // namespace kivrel
