// Several monitors on one Xvfb, as RandR monitors (xrandr --setmonitor, what the server
// reports to every client: the window manager, Qt and the agent alike): the outline on
// each monitor, moves across them and around, panels on the monitor of their window,
// and monitors of different heights and scales.
#include "DesktopFixture.h"

namespace kivrel::test {
namespace {

class X11MonitorsTest : public DesktopFixture {
protected:
    void SetUp() override {
        screenGeometry_ = "2880x1024x24";
        DesktopFixture::SetUp();
    }
    void TearDown() override {
        ::unsetenv("QT_SCREEN_SCALE_FACTORS");
        DesktopFixture::TearDown();
    }

    /// Monitors "left" (the primary one, 1440x900 at the origin) and "right" beside it,
    /// 1440 wide and `rightHeight` tall.
    void setMonitors(int rightHeight) {
        ASSERT_NO_FATAL_FAILURE(xrandr({{"--setmonitor", "left", "1440/381x900/238+0+0", "screen"},
                                        {"--setmonitor", "right",
                                         "1440/381x" + std::to_string(rightHeight) + "/" +
                                             std::to_string(rightHeight / 4) + "+1440+0",
                                         "none"},
                                        {"--output", "screen", "--primary"}}));
        const std::vector<Rect> monitors = screens_->monitors();
        ASSERT_EQ(monitors.size(), 2u);
        ASSERT_EQ(monitors[0], (Rect{0, 0, 1440, 900}));
        ASSERT_EQ(monitors[1], (Rect{1440, 0, 1440, static_cast<float>(rightHeight)}));
    }
};

TEST_P(X11MonitorsTest, RightCrossesToTheOtherMonitorAndWrapsBack) {
    ASSERT_NO_FATAL_FAILURE(setMonitors(900));
    addXterm("west", 80, 24, 300, 200);
    addXterm("east", 80, 24, 1900, 300);
    ASSERT_NO_FATAL_FAILURE(startAgent());
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("east"); })) << log();
    tap(kRight);  // nothing further right: around to the left monitor
    ASSERT_TRUE(waitFor([&] { return overlayOn("west"); })) << log();
    tap(kRight);  // across to the right monitor
    ASSERT_TRUE(waitFor([&] { return overlayOn("east"); })) << log();
    tap(kLeft);
    ASSERT_TRUE(waitFor([&] { return overlayOn("west"); })) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "west" && !overlay(); })) << log();
}

TEST_P(X11MonitorsTest, MonitorsOfDifferentHeightsKeepTheOutlineOnTheWindow) {
    // The right monitor reaches lower than the main one: its lower windows lie below the
    // main screen's bottom in Kivrel's upward space.
    ASSERT_NO_FATAL_FAILURE(setMonitors(1024));
    addXterm("upper", 80, 24, 200, 100);
    addXterm("lower", 80, 24, 1700, 600);
    ASSERT_NO_FATAL_FAILURE(startAgent());
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("lower"); })) << log();
    ASSERT_EQ(expectedAfter(3), "upper");
    tap(kLeft);
    ASSERT_TRUE(waitFor([&] { return overlayOn("upper"); })) << log();
    tap(kRight);
    ASSERT_TRUE(waitFor([&] { return overlayOn("lower"); })) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "lower" && !overlay(); })) << log();
}

TEST_P(X11MonitorsTest, PanelsLieWholeOnTheMonitorOfTheirWindow) {
    ASSERT_NO_FATAL_FAILURE(setMonitors(1024));
    // Mostly on the right monitor; and half off the left edge of the left one.
    addXterm("straddling", 80, 24, 1300, 300);
    addXterm("half off", 80, 24, -250, 500);
    const Rect left{0, 0, 1440, 900}, right{1440, 0, 1440, 1024};
    ASSERT_LT(frameOf("half off")->x, -100) << "the window manager moved the window on screen";
    ASSERT_NO_FATAL_FAILURE(startAgent());
    for (const auto& [title, monitor] :
         {std::pair{"straddling", right}, std::pair{"half off", left}}) {
        ASSERT_NO_FATAL_FAILURE(bringToFront(title));
        const Screenshot before = screenshot();
        activate();
        std::optional<Rect> panel;
        const bool shown = waitFor([&] {
            panel = boundsOf(screenshot(), panelColour, &before);
            return overlayOn(title) && panel && panel->height >= 70;
        });
        ASSERT_TRUE(shown) << title << "\n" << log();
        EXPECT_TRUE(containsRect(monitor, *panel)) << title << ": panel " << *panel << "\n"
                                                   << log();
        // Whole, as laid out: the icon and its margins are 76 pixels tall.
        EXPECT_GE(panel->height, 74) << title;
        tap(kEscape);
        release();
        ASSERT_TRUE(waitFor([&] { return !overlay(); })) << log();
    }
}

TEST_P(X11MonitorsTest, MonitorsSetWhileTheAgentRunsAreTheOnesItUses) {
    // Low on the screen: its panel reaches below 900, the bottom of the left monitor
    // set later, unless the agent knows of that monitor.
    addXterm("low", 80, 10, 200, 800);
    ASSERT_NO_FATAL_FAILURE(startAgent());
    activate();  // one monitor over the whole screen
    ASSERT_TRUE(waitFor([&] { return overlayOn("low"); })) << log();
    release();
    ASSERT_TRUE(waitFor([&] { return !overlay(); })) << log();
    ASSERT_NO_FATAL_FAILURE(setMonitors(1024));
    const Screenshot before = screenshot();
    activate();
    std::optional<Rect> panel;
    ASSERT_TRUE(waitFor([&] {
        panel = boundsOf(screenshot(), panelColour, &before);
        return overlayOn("low") && panel && panel->height >= 70;
    })) << log();
    EXPECT_TRUE(containsRect(Rect{0, 0, 1440, 900}, *panel)) << "panel " << *panel;
    release();
}

TEST_P(X11MonitorsTest, AMonitorAtTwiceTheScaleDrawsTheOutlineOnItsWindows) {
    ASSERT_NO_FATAL_FAILURE(setMonitors(900));
    ::setenv("QT_SCREEN_SCALE_FACTORS", "left=1;right=2", 1);
    addXterm("west", 80, 24, 300, 200);
    addXterm("east", 80, 24, 1900, 300);
    ASSERT_NO_FATAL_FAILURE(startAgent());
    for (const auto& [title, ratio] : {std::pair{"east", 2.0f}, std::pair{"west", 1.0f}}) {
        ASSERT_NO_FATAL_FAILURE(bringToFront(title));
        const Screenshot before = screenshot();
        activate();
        ASSERT_NO_FATAL_FAILURE(expectSelectionDrawnOn(title, ratio, before));
        tap(kEscape);
        release();
        ASSERT_TRUE(waitFor([&] { return !overlay(); })) << log();
    }
}

INSTANTIATE_TEST_SUITE_P(Openbox, X11MonitorsTest, ::testing::Values(kWindowManagers[0]),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kivrel::test
