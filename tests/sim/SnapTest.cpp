// Bringing the selection to the front: one window of its application, or the whole
// application when the window cannot be told apart.
#include "SessionFixture.h"

namespace kivrel {
namespace {

using namespace test;
using SnapTest = SessionTest;

TEST_F(SnapTest, RaisesOnlyTheSelectedWindowOfAMultiWindowApplication) {
    s.desktop.bringToFront(21);  // 21 Editor, 11 Terminal, 12 Terminal, 31 Mail
    activate();
    ASSERT_EQ(controller().currentWindowID(), 21u);
    tap(vk::RightArrow);
    ASSERT_EQ(controller().currentWindowID(), 12u);
    releaseModifiers();
    // Terminal's "logs" comes in front; its "shell" stays behind the editor.
    EXPECT_EQ(s.desktop.stackingOrder(), (std::vector<std::uint32_t>{12, 21, 11, 31}));
    EXPECT_EQ(s.desktop.activeApplication(), 501);
    EXPECT_EQ(syntheticReturnKeyUps(), 1);
}

TEST_F(SnapTest, BringsTheWholeApplicationWhenTheWindowMovedSinceTheSnapshot) {
    activate();
    tap(vk::RightArrow);
    tap(vk::RightArrow);  // 12
    // The window moves between the snapshot and the snap, faster than the follow loop.
    s.moveWindow(12, {820, 50, 400, 200});
    releaseModifiers();
    EXPECT_EQ(s.desktop.stackingOrder(), (std::vector<std::uint32_t>{11, 12, 21, 31}));
    EXPECT_EQ(s.desktop.activeApplication(), 501);
    EXPECT_EQ(syntheticReturnKeyUps(), 1);
}

TEST_F(SnapTest, BringsTheWholeApplicationWhenAccessibilityIsOff) {
    bool guided = false;
    s.controller->setAccessibilityGuide([&] { guided = true; });
    s.accessibility.setEnabled(false);
    activate();
    tap(vk::RightArrow);
    tap(vk::RightArrow);
    releaseModifiers();
    EXPECT_TRUE(guided);
    EXPECT_EQ(s.desktop.stackingOrder(), (std::vector<std::uint32_t>{11, 12, 21, 31}));
}

TEST_F(SnapTest, NothingComesForwardWhenTheApplicationRefusesOrHasGone) {
    s.desktop.application(502)->refusesRaise = true;
    activate();
    tap(vk::RightArrow);  // 21, the editor's
    releaseModifiers();
    EXPECT_EQ(front(), 11u);
    EXPECT_EQ(s.desktop.activeApplication(), 501);
    EXPECT_EQ(syntheticReturnKeyUps(), 0);

    s.desktop.application(503)->running = false;
    activate();
    tap(vk::Slash);
    tap(vk::RightArrow);
    tap(vk::RightArrow);
    ASSERT_EQ(controller().currentWindowID(), 31u);
    releaseModifiers();
    EXPECT_NE(front(), 31u);
    EXPECT_EQ(syntheticReturnKeyUps(), 0);
}

TEST_F(SnapTest, TwoWindowsWithOneFrameRaiseTheLaterOfTheApplication) {
    s.addWindow(13, 501, "Terminal", "twin", {800, 50, 400, 200});  // same frame as 12
    activate();
    EXPECT_EQ(s.controller->copyUIElementForWindowID(12), std::optional<std::uint64_t>(13));
}

TEST_F(SnapTest, AnApplicationWithItsPanelOnScreenComesForwardWhole) {
    s.addWindow(61, 507, "Decompose", "canvas", {100, 350, 300, 100});
    s.addWindow(62, 507, "Decompose", "strip", {600, 700, 300, 103});
    s.desktop.bringToFront(61);
    s.desktop.bringToFront(11);
    activate();
    tap(vk::DownArrow);  // from the shell down to the canvas
    ASSERT_EQ(controller().currentWindowID(), 61u);
    releaseModifiers();
    EXPECT_EQ(s.desktop.stackingOrder().front(), 61u);
    EXPECT_EQ(s.desktop.stackingOrder()[1], 62u);
}

}  // namespace
}  // namespace kivrel
