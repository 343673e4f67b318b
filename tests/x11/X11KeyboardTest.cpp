// Keys as people type them, several selections in a row: the agent's idea of which
// keys are down must survive the ends of its keyboard grabs.
#include "DesktopFixture.h"

namespace kivrel::test {
namespace {

using X11KeyboardTest = DesktopFixture;

// The overlay has to go on Escape alone, with the modifiers still held. A key wrongly remembered
// as down after one round would show in a later one, so a single round would not be enough.
TEST_P(X11KeyboardTest, EscapeWorksInThreeSelectionsInARow) {
    standardDesktop();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("selection " + std::to_string(round));
        activate();
        ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
        tap(kRight);
        ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
        tap(kEscape);
        ASSERT_TRUE(waitFor([&] { return !overlay().has_value(); })) << log();
        release();
        // The next round expects the overlay to start on "right", so it may begin only once Escape
        // has put that window back in front.
        ASSERT_TRUE(waitFor([&] { return activeTitle() == "right" && frontTitle() == "right"; }))
            << log();
    }
}

// Three selections end by Return, Escape and Return. The front window goes from "right" to "left",
// stays "left" after the Escape, and ends as "lower".
TEST_P(X11KeyboardTest, EscapeAndReturnWorkAfterAReturnSnap) {
    standardDesktop();
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    tap(kRight);
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    tap(kReturn);
    ASSERT_TRUE(waitFor([&] { return activeTitle() == "left" && !overlay().has_value(); }))
        << log();
    // Return ended the selection with the modifiers still down; they must come up before
    // activate() can press them afresh.
    release();

    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    tap(kDown);
    ASSERT_TRUE(waitFor([&] { return overlayOn("lower"); })) << log();
    tap(kEscape);
    ASSERT_TRUE(waitFor([&] { return !overlay().has_value(); })) << log();
    release();
    ASSERT_TRUE(waitFor([&] { return activeTitle() == "left" && frontTitle() == "left"; }))
        << log();

    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    tap(kDown);
    ASSERT_TRUE(waitFor([&] { return overlayOn("lower"); })) << log();
    tap(kReturn);
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "lower" && !overlay().has_value(); }))
        << log();
    release();
}

TEST_P(X11KeyboardTest, AnArrowHeldAcrossTheEndOfASelectionMovesTheNextOne) {
    ASSERT_NO_FATAL_FAILURE(setSetting("autoRepeat", Value::boolean(false)));
    standardDesktop();
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    // Unlike tap(), this sends the press alone, so the arrow's release reaches the server only
    // after the selection is over.
    key(kRight, true);  // held while the selection ends
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    release();
    ASSERT_TRUE(waitFor([&] { return activeTitle() == "left" && !overlay().has_value(); }))
        << log();
    key(kRight, false);

    // Asked only now, because the first selection changed which window is in front. If the answer
    // were "left", the overlay check after the tap would pass without any move.
    const std::string next = expectedAfter(1);
    ASSERT_NE(next, "left");
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    tap(kRight);  // a fresh press, not a repeat of the one before
    EXPECT_TRUE(waitFor([&] { return overlayOn(next); })) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == next; })) << log();
}

TEST_P(X11KeyboardTest, ModifiersPressedTogetherStartOneSelection) {
    standardDesktop();
    // Control and Alt within the same instant, as people often press them.
    for (std::uint8_t modifier : {kControl, kAlt})
        xcb_test_fake_input(x_->get(), XCB_KEY_PRESS, modifier, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
    // xcb queues requests on the client side; without the flush both presses could stay there
    // while waitFor polls.
    x_->flush();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    tap(kRight);
    EXPECT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    // Checked before release(), while the selection should still be running: one that ended and
    // started again between the presses would show here, though the overlay looks right.
    EXPECT_EQ(log().find("deactivateOverlay"), std::string::npos) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "left"; })) << log();
}

TEST_P(X11KeyboardTest, ControlAndSuperSelectWhereTheWindowManagerGrabsSuper) {
    // Some window managers grab the Super key itself (icewm, for its menu): while it is
    // down they hold the whole keyboard.
    constexpr std::uint8_t kSuper = 133;
    ASSERT_NO_FATAL_FAILURE(setSetting("modifierKeyMask", Value::integer(0x1100)));
    standardDesktop();
    for (int selection = 0; selection < 2; ++selection) {
        // Both names are read anew each time, since the first selection leaves another window in
        // front.
        const std::string front = activeTitle(), next = expectedAfter(1);
        ASSERT_NE(next, front);
        key(kControl, true);
        key(kSuper, true);
        ASSERT_TRUE(waitFor([&] { return overlayOn(front); })) << log();
        tap(kRight);
        EXPECT_TRUE(waitFor([&] { return overlayOn(next); })) << log();
        key(kSuper, false);
        key(kControl, false);
        EXPECT_TRUE(waitFor([&] { return activeTitle() == next && !overlay(); })) << log();
    }
}

// Each test runs once per entry of kWindowManagers. The entry's name ends the test's name, as in
// EscapeWorksInThreeSelectionsInARow/openbox, so GoogleTest needs it unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(WindowManagers, X11KeyboardTest, ::testing::ValuesIn(kWindowManagers),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kivrel::test
