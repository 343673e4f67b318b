// The overlay on the selected window: placement, the panel, levels, animation and
// following the window.
#include "SessionFixture.h"
#include "agent/OverlayPlacement.h"
#include "base/ColorArchive.h"

namespace kivrel {
namespace {

using namespace test;
using OverlayTest = SessionTest;

// Null stands for "no panel" in three cases: no container, a container without subviews, or a
// first subview of another type. Only the front subview is looked at, so a panel further back
// would count as absent. The pointer is borrowed from the container; fetch it again after a move
// instead of keeping it.
const TBXHUDView* panelOf(const TBXWindowController& c) {
    const auto& container = c.HUDContainerView();
    if (!container || container->subviews().empty()) return nullptr;
    return dynamic_cast<const TBXHUDView*>(container->subviews().front().get());
}

TEST_F(OverlayTest, PanelSitsCentredOnAWindowLargerThanIt) {
    activate();
    const TBXHUDView* panel = panelOf(controller());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->appName(), "Terminal");
    // The wider of the two texts sets the panel's width: 64 points for the name against 35 for the
    // title, so the title has no part in the 155 expected next.
    EXPECT_EQ(panel->windowTitle(), "shell");
    // "Terminal" at 16 points: 8 characters of 8 points; "shell" at 14: 5 of 7.
    EXPECT_EQ(panel->frame(), (Rect{0, 0, 91 + 64, 76}));
    // The container's frame is relative to the overlay, not to the screen. Half of the 345 spare
    // points gives x = 172.5, kept unrounded, and (300 - 76) / 2 gives y = 112.
    EXPECT_EQ(controller().HUDContainerView()->frame(), (Rect{(500 - 155) / 2.0f, 112, 155, 76}));
    EXPECT_EQ(controller().myOverlay().xInset(), 0);
    EXPECT_EQ(controller().myOverlay().yInset(), 0);
    EXPECT_EQ(controller().window().frame(), (Rect{100, 400, 500, 300}));
}

// At x = 1300 the widened overlay runs from 1264.5 to 1435.5, still inside the 1440-point screen.
// The test thus sees the widening alone; a window nearer the edge would bring in the rule that
// keeps the panel on the screen as well.
TEST_F(OverlayTest, AWindowNarrowerThanThePanelWidensTheOverlay) {
    s.addWindow(71, 508, "Calculator", "Calc", {1300, 300, 100, 200});
    s.desktop.bringToFront(71);
    activate();
    // "Calculator": 10 characters of 8 points; the panel is 91 + 80 = 171 wide.
    const float dx = (171 - 100) / 2.0f;
    // Half of the missing 71 points goes to each side, so the inset is 35.5 and the overlay's
    // centre stays on the window's centre.
    EXPECT_EQ(controller().myOverlay().xInset(), dx);
    EXPECT_EQ(controller().myOverlay().yInset(), 0);
    EXPECT_EQ(controller().window().frame(), (Rect{1300 - dx, 300, 171, 200}));
    EXPECT_EQ(controller().HUDContainerView()->frame().x, 0);  // starts at the overlay's edge
    // The outline stays on the window's own frame.
    const auto path = controller().myOverlay().outlinePath();
    // The path is in the overlay's coordinates, so the inset must be added back to reach the
    // window's left edge. Here the outline starts at (35.5, 1) and its first line ends at (134.5,
    // 1), one point inside the window's right edge.
    EXPECT_EQ(path.front().to, (Point{dx, 1}));
    EXPECT_EQ(path[1].to, (Point{dx + 100 - 1, 1}));
}

// The title would measure 400 * 7 = 2800 points without a limit, wider than the whole screen. With
// the limit the panel is 691 wide, and the 300-point window has to be widened to hold it.
TEST_F(OverlayTest, ALongTitleKeepsThePanelAndOverlayOnTheScreen) {
    s.addWindow(72, 511, "Browser", std::string(400, 'x'), {600, 300, 300, 200});
    s.desktop.bringToFront(72);
    activate();
    // A line of the panel is at most 600 points wide: margins of 6, 76 + 600, and 3.
    EXPECT_EQ(controller().HUDContainerView()->frame().width, 6 + 76 + 600 + 6 + 3);
    const Rect overlay = controller().window().frame();
    EXPECT_GE(overlay.x, 0);
    EXPECT_LE(overlay.x + overlay.width, 1440);
}

// The visible part of the window runs from 0 to 250, wide enough for the 155-point panel. Centred
// on the whole window the panel would start at -250 + 172.5 = -77.5, so it has to slide right.
TEST_F(OverlayTest, AWindowHalfOffTheLeftEdgeShowsItsWholePanel) {
    s.addWindow(73, 512, "Terminal", "screen", {-250, 300, 500, 300});
    s.desktop.bringToFront(73);
    activate();
    const Rect overlay = controller().window().frame();
    const Rect container = controller().HUDContainerView()->frame();
    // Adding the overlay's origin to the container's turns the panel's place into screen
    // coordinates, the only ones in which "on the screen" can be checked.
    const Rect panel{overlay.x + container.x, overlay.y + container.y, container.width,
                     container.height};
    // Inside the visible half of the window, as near the middle as it can be.
    EXPECT_EQ(panel.x, 0);
    // Only the horizontal place is corrected: the window is fully visible in height, so y stays at
    // the centred 300 + 112 = 412.
    EXPECT_EQ(panel.y, 300 + (300 - container.height) / 2);
    // The outline stays on the window: the overlay widens evenly around it.
    const float dx = controller().myOverlay().xInset();
    // A negative inset makes insetRect grow the rectangle, by dx to the left and to the right. The
    // 0 requires that the height stays the window's own.
    EXPECT_EQ(overlay, insetRect(Rect{-250, 300, 500, 300}, -dx, 0));
    EXPECT_GE(overlay.x + overlay.width, panel.x + panel.width);
}

// Coordinates grow upwards: a window from y = 800 to 1100 leaves the 900-point first screen at its
// top, and its panel comes down to 900 - 76 = 824. In the case on two screens the window shows 140
// points on the first and 460 on the second, where the panel already lies, so nothing moves.
TEST(OverlayPlacement, APanelOffTheScreensMovesOntoTheScreenShowingMostOfTheWindow) {
    struct Case {
        const char* name;
        Rect window;
        Rect panelAt;  // where it would be, in screen space
        Rect expected;
    };
    const std::vector<Rect> screens{{0, 0, 1440, 900}, {1440, 0, 1280, 1024}};
    // clang-format off
    const Case cases[] = {
        {"wholly on a screen: stays", {100, 100, 500, 300}, {275, 212, 150, 76}, {275, 212, 150, 76}},
        {"half off the left edge: into the visible half", {-250, 300, 500, 300}, {-75, 412, 150, 76}, {0, 412, 150, 76}},
        {"off the top: down into the visible part", {200, 800, 400, 300}, {325, 912, 150, 76}, {325, 824, 150, 76}},
        {"mostly on the second screen: onto it", {1300, 100, 600, 300}, {1525, 212, 150, 76}, {1525, 212, 150, 76}},
        {"visible part smaller than the panel: onto the screen", {-480, 300, 500, 300}, {-305, 412, 150, 76}, {0, 412, 150, 76}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case starts from an overlay equal to the window, with no widening, and gives the
        // panel relative to it: -75 - (-250) = 175 in the second case. That is the form in which
        // keptOnScreen receives a placement.
        const OverlayPlacement::Placed placed{{c.window, 0, 0},
                                              {c.panelAt.x - c.window.x, c.panelAt.y - c.window.y}};
        const OverlayPlacement::Placed kept = OverlayPlacement::keptOnScreen(
            c.window, placed, {c.panelAt.width, c.panelAt.height}, screens);
        const Rect& o = kept.overlay.frame;
        // The overlay's origin may have moved through widening, so the panel's origin alone says
        // nothing. Only the sum of both can be compared with the expected place on the screen.
        EXPECT_EQ((Rect{o.x + kept.panelOrigin.x, o.y + kept.panelOrigin.y, c.panelAt.width,
                        c.panelAt.height}),
                  c.expected)
            << c.name;
        // Moving the panel must not shift the outline off the window, so any widening has to be
        // the same on opposite sides. In the last case the panel ends at 150 but the window at 20,
        // which takes at least 130 points on the right and therefore 130 on the left too.
        EXPECT_EQ(o, insetRect(c.window, -kept.overlay.dx, -kept.overlay.dy)) << c.name;
        EXPECT_TRUE(containsRect(o, c.expected)) << c.name;
    }
}

// The limit is four panel heights, 4 * 76 = 304. From there on the panel's centre sits at two
// thirds of the overlay's height: 4/3 of the half height 152 is 202.67, less half a panel gives
// 164.67. Below the limit it is centred, and where the overlay is smaller than the panel the
// origin stops at 0 instead of going negative.
TEST_F(OverlayTest, PlacementRuleOfThePanel) {
    struct Case {
        const char* name;
        Size overlay;
        Point origin;
    };
    const Rect panel{0, 0, 100, 76};
    // clang-format off
    const Case cases[] = {
        {"short window: centred", {500, 300}, {200, 112}},
        {"exactly four panel heights: two thirds", {500, 304}, {200, 4.0f / 3.0f * 152 - 38}},
        {"tall window: two thirds", {500, 900}, {200, 4.0f / 3.0f * 450 - 38}},
        {"lower than the panel: at the bottom edge", {500, 50}, {200, 0}},
        {"narrower than the panel: at the left edge", {60, 300}, {0, 112}},
    };
    // clang-format on
    for (const Case& c : cases) {
        Point p = OverlayPlacement::panelOrigin(panel, c.overlay);
        // The thirds have no exact float value, so these comparisons allow rounding; an exact one
        // could fail on a harmless change in the order of the arithmetic.
        EXPECT_FLOAT_EQ(p.x, c.origin.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.origin.y) << c.name;
    }
}

// Each direction is treated by itself: the lack is halved, and the origin moves back by that half.
// A width of 60 against 100 lacks 40, so dx is 20 and x goes from 100 to 80. In the last case the
// panel ends at 550, past the edge at 500, yet dx stays 0: this step does not repair a bad
// position.
TEST(OverlayPlacement, TheOverlayWidensEvenlyAroundAPanelLargerThanTheWindow) {
    struct Case {
        const char* name;
        Rect window;
        Rect panel;
        OverlayPlacement::Widened expected;
    };
    // clang-format off
    const Case cases[] = {
        {"panel fits: the window's frame", {100, 100, 500, 300}, {200, 112, 100, 76},
         {{100, 100, 500, 300}, 0, 0}},
        {"exactly as wide: no widening", {100, 100, 100, 300}, {0, 112, 100, 76},
         {{100, 100, 100, 300}, 0, 0}},
        {"narrower window: half the lack on each side", {100, 100, 60, 300}, {0, 112, 100, 76},
         {{80, 100, 100, 300}, 20, 0}},
        {"lower window: up and down only", {100, 100, 500, 50}, {200, 0, 100, 76},
         {{100, 87, 500, 76}, 0, 13}},
        {"smaller both ways", {0, 0, 40, 40}, {0, 0, 100, 76}, {{-30, -18, 100, 76}, 30, 18}},
        {"fits in size but placed past the edge: the size alone decides", {0, 0, 500, 300},
         {450, 0, 100, 76}, {{0, 0, 500, 300}, 0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const OverlayPlacement::Widened w = OverlayPlacement::widenedToHold(c.window, c.panel);
        EXPECT_EQ(w.frame, c.expected.frame) << c.name;
        EXPECT_FLOAT_EQ(w.dx, c.expected.dx) << c.name;
        EXPECT_FLOAT_EQ(w.dy, c.expected.dy) << c.name;
    }
}

// A signed maximum would answer 4 for the window at -1. Read as unsigned, -1 is the largest 32-bit
// value, so it wins over the floor and comes back as -1.
TEST(OverlayPlacement, LevelIsTheWindowsAboveTheFloorCountingUnsigned) {
    const struct {
        std::int32_t window, floor, expected;
    } cases[] = {{0, 4, 4}, {3, 4, 4}, {4, 4, 4}, {20, 4, 20}, {-1, 4, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(OverlayPlacement::overlayLevel(c.window, c.floor), c.expected) << c.window;
}

// Hiding the panel leaves the container in place, empty and with no width. Code that asks for the
// container still gets one, and the overlay has nothing to widen for.
TEST_F(OverlayTest, NoPanelWhenHidden) {
    s.setSetting(TBXHideHUD, Value::boolean(true));
    activate();
    EXPECT_EQ(panelOf(controller()), nullptr);
    EXPECT_EQ(controller().HUDContainerView()->frame().width, 0);
    EXPECT_EQ(controller().window().frame(), (Rect{100, 400, 500, 300}));
}

// The last argument of addWindow is the window's level. Level 3 is still under the floor of 4 and
// is raised to it, while 8 is above and is taken over. The overlay is sent to each window
// directly, so the result does not hang on which arrow key would reach it.
TEST_F(OverlayTest, LevelsFollowFloatingAndHigherWindows) {
    s.addWindow(81, 509, "Paint", "Tools", {1300, 590, 100, 300}, 3);
    s.addWindow(82, 510, "Proportional", "Grid", {1300, 100, 100, 300}, 8);
    activate();
    EXPECT_EQ(controller().window().level(), 4);
    s.controller->moveOverlayToWindow(81);
    EXPECT_EQ(controller().window().level(), 4);
    s.controller->moveOverlayToWindow(82);
    EXPECT_EQ(controller().window().level(), 8);
}

TEST_F(OverlayTest, FollowsAMovedWindowWithinATenthOfASecond) {
    activate();
    s.moveWindow(11, {150, 350, 500, 300});
    s.advance(0.05);
    // The controller polls, so halfway through the interval the overlay must still be at the old
    // place. This also shows that the later move comes from the timer.
    EXPECT_EQ(controller().window().frame(), (Rect{100, 400, 500, 300}));
    s.advance(0.05);
    EXPECT_EQ(controller().window().frame(), (Rect{150, 350, 500, 300}));
    releaseModifiers();
    s.advance(0.5);
    // The check schedules itself again while a selection is up; after the release none may be left
    // waiting, or the agent would go on polling with nothing selected.
    EXPECT_EQ(s.runLoop.pending(s.controller.get(), "checkForWindowResizes"), 0u);
}

TEST_F(OverlayTest, AKeyThatMovesNothingLeavesTheOverlayOnAMovedWindow) {
    activate();
    s.moveWindow(11, {150, 350, 500, 300});
    s.advance(0.1);
    // Asserted, since the rest proves nothing unless the overlay has already left its first place.
    // The key press could otherwise seem to keep a frame that had never changed.
    ASSERT_EQ(controller().window().frame(), (Rect{150, 350, 500, 300}));
    tap(vk::Space);  // the preview key: nothing to move to, a beep
    EXPECT_EQ(controller().window().frame(), (Rect{150, 350, 500, 300}));
    releaseModifiers();
}

// The session must survive the loss of its selected window: it goes back to the front window, 11,
// without the modifiers being pressed again.
TEST_F(OverlayTest, StartsAgainWhenTheSelectedWindowCloses) {
    activate();
    tap(vk::RightArrow);
    ASSERT_EQ(controller().currentWindowID(), 21u);
    s.desktop.closeWindow(21);
    s.advance(0.1);
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_EQ(controller().currentWindowID(), 11u);
    EXPECT_EQ(controller().window().frame(), (Rect{100, 400, 500, 300}));
}

TEST_F(OverlayTest, AnimatedMovesGlideInATenthOfASecond) {
    s.setSetting(TBXAnimate, Value::boolean(true));
    activate();
    tap(vk::RightArrow);
    ASSERT_NE(controller().windowMorph(), nullptr);
    EXPECT_TRUE(controller().windowMorph()->isAnimating());
    s.advance(0.05);
    Rect halfway = controller().window().frame();
    // Only the bounds are checked, so the test holds for any easing curve that stays between start
    // and end.
    EXPECT_GT(halfway.x, 100);
    EXPECT_LT(halfway.x, 400);
    s.advance(0.06);
    EXPECT_FALSE(controller().windowMorph()->isAnimating());
    EXPECT_EQ(controller().window().frame(), (Rect{400, 300, 500, 300}));
    // The old panel faded out and left; the new one is fully shown.
    EXPECT_EQ(controller().myOverlay().subviews().size(), 1u);
    EXPECT_EQ(controller().HUDContainerView()->alpha(), 1.0f);

    tap(vk::RightArrow);  // to 12
    s.advance(0.03);
    tap(vk::RightArrow);  // a new move stops the running one first
    EXPECT_TRUE(controller().windowMorph()->isAnimating());
    // Long enough for a whole glide counted from the second key press. The end must be the frame
    // of window 31; a first glide still running could leave the overlay at window 12.
    s.advance(0.2);
    EXPECT_EQ(controller().currentWindowID(), 31u);
    EXPECT_EQ(controller().window().frame(), (Rect{1000, 600, 300, 200}));
}

TEST_F(OverlayTest, ADisplayThatEasesItselfIsShownEachMovesEndAndAskedToEase) {
    // Where the desktop glides the overlay itself (GNOME Shell), no frame-by-frame
    // animation runs in the agent: the move's end is shown at once, with the glide's
    // length; without "animate" nothing eases.
    struct Case {
        bool animate;
        double easing;
    };
    for (const Case c : {Case{true, TBXWindowController::kMorphDuration}, Case{false, 0}}) {
        SCOPED_TRACE(c.animate ? "animate" : "no animation");
        s.display.setEasesItself(true);
        s.setSetting(TBXAnimate, Value::boolean(c.animate));
        activate();
        // The display's list of easings grows over both cases, so only the entries after this
        // point belong to the move under test.
        const std::size_t before = s.display.easings().size();
        tap(vk::RightArrow);
        // Either state will do: no morph was ever made, or one exists but is idle. What counts is
        // that the frame is already final with no time having passed.
        EXPECT_TRUE(controller().windowMorph() == nullptr ||
                    !controller().windowMorph()->isAnimating());
        EXPECT_EQ(controller().window().frame(), (Rect{400, 300, 500, 300}));
        const std::vector<double> easings(s.display.easings().begin() + before,
                                          s.display.easings().end());
        ASSERT_FALSE(easings.empty());
        EXPECT_EQ(easings.back(), c.easing);
        EXPECT_EQ(controller().window().easing(), 0);  // asked for this move alone
        EXPECT_EQ(controller().myOverlay().subviews().size(), 1u);
        tap(vk::Escape);  // the front window stays in front for the next case
        releaseModifiers();
        s.advance(0.5);
    }
}

// The preview belongs to a move, not to the selection as such: activation alone shows none, an
// arrow key brings it, and the release must take it away again.
TEST_F(OverlayTest, ShowsTheWindowsContentWhenAsked) {
    s.setSetting(TBXShowContent, Value::boolean(true));
    activate();
    EXPECT_EQ(controller().myOverlay().preview(), nullptr);  // only after a move
    tap(vk::RightArrow);
    EXPECT_NE(controller().myOverlay().preview(), nullptr);
    releaseModifiers();
    EXPECT_EQ(controller().myOverlay().preview(), nullptr);
}

TEST_F(OverlayTest, TheOverlayColourComesFromTheSettings) {
    EXPECT_EQ(controller().overlayColor(), SimAppearance::kHighlight);
    s.setSetting(TBXOverlayColor, Value::data(ColorArchive::archive({1, 0, 0, 1})));
    activate();
    EXPECT_EQ(controller().overlayColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(controller().myOverlay().frameColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(controller().theme().baseColor(), (Color{1, 0, 0, 1}));
    releaseModifiers();
    // Red was in use just before, so falling back to the highlight colour shows that unreadable
    // data gives the default and not the last good colour.
    s.setSetting(TBXOverlayColor, Value::data({1, 2, 3}));  // not an archive
    activate();
    EXPECT_EQ(controller().overlayColor(), SimAppearance::kHighlight);
}

TEST_F(OverlayTest, TheTraceTellsWhatAUserSees) {
    // Lines written during the fixture's set-up are dropped here, since the comparison below is
    // with the complete list.
    s.trace.takeNew();
    activate();
    tap(vk::RightArrow);
    releaseModifiers();
    std::vector<std::string> lines = s.trace.takeNew();
    // substr throws on a line shorter than nine characters, so a change of the time stamp's width
    // has to be matched here.
    for (std::string& line : lines) line = line.substr(9);  // drop the time stamps
    const std::vector<std::string> expected = {
        "overlay (100, 400, 500, 300) level 4, panel \"Terminal / shell\"",
        "selection 11 \"shell\"",
        "overlay (400, 300, 500, 300) level 4, panel \"Editor / notes.txt\"",
        "selection 21 \"notes.txt\"",
        "key 124 up reaches Terminal",  // key-ups are not taken
        "front: window 21 \"notes.txt\" (Editor), application Editor active",
        "synthetic key 36 up reaches Editor",
        "overlay hidden",
    };
    // Order counts as well as content: the overlay is traced before the selection, and the chosen
    // window comes to the front before the overlay is hidden.
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace kivrel
