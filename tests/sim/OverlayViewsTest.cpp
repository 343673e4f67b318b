// The overlay's views as logic: the panel's size, the outline and the colours.
#include <gtest/gtest.h>

#include "../common/PanelLayout.h"
#include "agent/TBXHUDTheme.h"
#include "agent/overlay/TBXHUDView.h"
#include "agent/overlay/TBXOverlayView.h"
#include "sim/MemoryPreferences.h"
#include "sim/SimDesktop.h"
#include "sim/SimProcesses.h"
#include "sim/SimTextMeasurer.h"

namespace kivrel {
namespace {

struct PanelTest : ::testing::Test {
    SimDesktop desktop;
    MemoryPreferences settings;
    TBXWindowArray windows{{desktop, desktop, settings}};
    SimProcesses processes{desktop};
    SimTextMeasurer text;

    TBXHUDView panelFor(const std::string& owner, const std::string& title) {
        return test::panelForWindow(desktop, windows, text, processes, owner, title);
    }
};

TEST_F(PanelTest, SizeFollowsTheTexts) {
    desktop.addApplication(7, "Finder");
    // A window without a title of the file manager has the title " ".
    EXPECT_EQ(panelFor("Finder", " ").frame(), (Rect{0, 0, 91 + 48, 76}));
    TBXHUDView empty;
    empty.sizeForWindowID(99, windows, text, processes);  // unknown: both texts empty
    EXPECT_EQ(empty.frame(), (Rect{0, 0, 79, 76}));
    EXPECT_EQ(empty.applicationImage(), nullptr);

    const std::string longTitle(80, 'x');
    TBXHUDView wide = panelFor("Finder", longTitle);
    EXPECT_EQ(wide.frame().width, 91 + 80 * 7);
    EXPECT_EQ(wide.windowFrame(), (Rect{76, 21, 560, 18}));
    // Longer lines stop at 600 points; the rest is cut short where it is drawn.
    EXPECT_EQ(panelFor("Finder", std::string(120, 'x')).windowFrame(), (Rect{76, 21, 600, 18}));
    EXPECT_EQ(wide.iconFrame(), (Rect{6, 6, 64, 64}));
    EXPECT_NE(wide.applicationImage(), nullptr);
}

TEST_F(PanelTest, OnAScaledScreenEveryMeasureGrowsByTheScale) {
    // The window list is in device pixels: at two device pixels a point the panel is
    // laid out twice as large, so that it reads as on an unscaled screen.
    desktop.addApplication(7, "Finder");
    const TBXHUDView plain = panelFor("Finder", "Notes");
    TBXHUDView scaled;
    scaled.sizeForWindowID(1, windows, text, processes, 2);
    EXPECT_EQ(scaled.frame(), (Rect{0, 0, 2 * plain.frame().width, 2 * plain.frame().height}));
    EXPECT_EQ(scaled.iconFrame(), (Rect{12, 12, 128, 128}));
    EXPECT_EQ(scaled.appFrame().x, 2 * plain.appFrame().x);
    EXPECT_EQ(scaled.appNameSize(), 32);
    EXPECT_EQ(scaled.windowTitleSize(), 28);
    EXPECT_EQ(scaled.cornerRadius(), 24);
}

TEST_F(PanelTest, IconFallsBackToTheGenericOneAndIsEmptyWithoutTheApplication) {
    desktop.addApplication(7, "Tool").hasIcon = false;
    TBXHUDView generic = panelFor("Tool", "t");
    ASSERT_NE(generic.applicationImage(), nullptr);
    desktop.application(7)->bundleFound = false;
    EXPECT_EQ(panelFor("Tool", "t").applicationImage(), nullptr);
}

TEST(OverlayView, OutlineRunsOnePointInsideTheInsetBounds) {
    TBXOverlayView view;
    view.setFrame({0, 0, 200, 100});
    view.setXInset(20);
    view.setYInset(10);
    using E = PathElement;
    const std::vector<PathElement> expected = {
        {E::kMove, {20, 11}, {}, {}},  {E::kLine, {179, 11}, {}, {}},
        {E::kLine, {179, 80}, {}, {}}, {E::kCurve, {170, 89}, {179, 89}, {179, 89}},
        {E::kLine, {30, 89}, {}, {}},  {E::kCurve, {21, 80}, {21, 89}, {21, 89}},
        {E::kLine, {21, 10}, {}, {}},  {E::kClose, {}, {}, {}},
    };
    EXPECT_EQ(view.outlinePath(), expected);
}

TEST(OverlayView, StrokeAndTintDeriveFromTheOverlayColour) {
    TBXOverlayView view;
    EXPECT_EQ(view.frameColor(), TBXOverlayView::kSystemBlue);
    view.setFrameColor({1.0f, 0.5f, 0.0f, 1.0f});  // orange
    Color stroke = view.strokeColor();
    EXPECT_FLOAT_EQ(stroke.hue(), view.frameColor().hue());
    EXPECT_FLOAT_EQ(stroke.brightness(), 0.5f);
    EXPECT_EQ(view.fillColor(), (Color{1.0f, 0.5f, 0.0f, 0.25f}));
}

TEST(HUDTheme, AnswersFromTheBaseColour) {
    TBXHUDTheme theme(Color{0.5f, 0.5f, 0.5f, 1});  // grey: no saturation
    EXPECT_EQ(theme.normalGradient().first, Color::fromHSB(0, 0, 0.65f));
    EXPECT_EQ(theme.strokeColor(), Color::fromHSB(0, 0, 0.85f));
    EXPECT_EQ(theme.normalSolidFill(), (Color{1, 0, 0, 1}));  // fully saturated red
    theme.setBaseColor({0, 0, 1, 1});
    EXPECT_FLOAT_EQ(theme.darkStrokeColor().blue, 0.35f);
    EXPECT_EQ(theme.highlightGradient(), theme.pushedGradient());
}

}  // namespace
}  // namespace kivrel
