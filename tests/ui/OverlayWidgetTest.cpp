// The overlay's Qt views, drawn offscreen: the outline, the tint, the panel's size with
// real font metrics, and the shaped window without a compositing manager.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "../common/PanelLayout.h"
#include "agent/overlay/OverlayDisplay.h"
#include "agent/overlay/TBXHUDView.h"
#include "agent/overlay/TBXTransparentWindow.h"
#include "sim/MemoryPreferences.h"
#include "sim/SimDesktop.h"
#include "sim/SimProcesses.h"
#include "ui/HUDPalette.h"
#include "ui/OverlayWidget.h"
#include "ui/QtTextMeasurer.h"

namespace kivrel {
namespace {

struct NoDisplay : OverlayDisplay {
    void update(const TBXTransparentWindow&) override {}
    float backingScaleFactor(const Rect&) override { return 1; }
};

struct OverlayWidgetTest : ::testing::Test {
    NoDisplay display;
    std::shared_ptr<TBXOverlayView> view = std::make_shared<TBXOverlayView>();
    TBXTransparentWindow window{display, view};
    OverlayWidget widget;

    QImage draw(bool translucent) {
        widget.resize(static_cast<int>(window.frame().width),
                      static_cast<int>(window.frame().height));
        widget.present(window, translucent);
        return widget.grab().toImage();
    }
};

TEST_F(OverlayWidgetTest, OutlineOnePointInsideAndTintOfTheOverlayColour) {
    window.setFrame({0, 0, 200, 100}, false);
    view->setFrameColor({1, 0, 0, 1});
    QImage image = draw(true);
    // The bottom line runs one point above the bottom edge: Qt's row 99 - 1.
    QColor line = image.pixelColor(100, 98);
    EXPECT_GT(line.redF(), 0.3);
    EXPECT_LT(line.greenF(), 0.1);
    EXPECT_GT(line.alphaF(), 0.5);
    // Inside: a quarter-opaque red.
    QColor tint = image.pixelColor(100, 50);
    EXPECT_NEAR(tint.alphaF(), 0.25, 0.02);
    EXPECT_GT(tint.redF(), 0.9);
    // Outside the rounded top corner nothing is drawn.
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    // The path's own numbers, flipped for Qt: starts at (0, 99), ends its top at row 1.
    QPainterPath path = widget.outline();
    EXPECT_EQ(path.elementAt(0).x, 0);
    EXPECT_EQ(path.elementAt(0).y, 99);
    EXPECT_EQ(path.boundingRect(), QRectF(0, 1, 199, 99));
}

TEST_F(OverlayWidgetTest, WithoutCompositingOnlyTheOutlineAndPanelsShow) {
    window.setFrame({0, 0, 200, 100}, false);
    auto container = std::make_shared<ViewNode>();
    auto panel = std::make_shared<TBXHUDView>();
    panel->setFrame({0, 0, 80, 76});
    container->setFrame({60, 12, 80, 76});
    container->addSubview(panel);
    view->addSubview(container);
    draw(false);
    QRegion mask = widget.mask();
    EXPECT_TRUE(mask.contains(QPoint(100, 98)));  // on the outline
    EXPECT_TRUE(mask.contains(QPoint(100, 50)));  // on the panel
    EXPECT_FALSE(mask.contains(QPoint(20, 50)));  // tint area: left out
    ASSERT_EQ(widget.panelRects().size(), 1u);
    EXPECT_EQ(widget.panelRects()[0], QRectF(60, 12, 80, 76));
}

TEST(PanelWithQtFonts, GrowsWithItsTextsAndKeepsTheIconSize) {
    SimDesktop desktop;
    MemoryPreferences settings;
    TBXWindowArray windows({desktop, desktop, settings});
    SimProcesses processes(desktop);
    QtTextMeasurer text;
    auto panelFor = [&](const std::string& title) {
        return test::panelForWindow(desktop, windows, text, processes, "Finder", title);
    };
    TBXHUDView empty;
    empty.sizeForWindowID(99, windows, text, processes);
    EXPECT_EQ(empty.frame(), (Rect{0, 0, 79, 76}));

    TBXHUDView shortTitle = panelFor("a");
    TBXHUDView longerTitle = panelFor(std::string(20, 'W'));
    const float appWidth = text.measure("Finder", 16).width;
    EXPECT_EQ(shortTitle.frame().width, std::ceil(91 + appWidth));
    EXPECT_EQ(shortTitle.frame().height, 76);
    const float titleWidth = text.measure(std::string(20, 'W'), 14).width;
    EXPECT_GT(titleWidth, appWidth);
    EXPECT_EQ(longerTitle.frame().width, std::ceil(91 + titleWidth));
    // A title wider than a line of the panel stops at 600 points; the rest is elided.
    EXPECT_EQ(panelFor(std::string(200, 'W')).frame().width, 91 + 600);
}

TEST(HUDPalette, CarriesTheThemesAnswers) {
    TBXHUDTheme theme(Color{0.5f, 0.5f, 0.5f, 1});  // a grey: no saturation
    QPalette palette = HUDPalette::paletteFor(theme);
    EXPECT_EQ(palette.color(QPalette::Base), QColor::fromRgbF(1, 0, 0, 1));  // saturated red
    const QGradient* button = palette.brush(QPalette::Active, QPalette::Button).gradient();
    ASSERT_NE(button, nullptr);
    EXPECT_NEAR(button->stops().front().second.valueF(), 0.65, 0.01);
    EXPECT_NEAR(button->stops().back().second.valueF(), 0.35, 0.01);
    EXPECT_NEAR(palette.color(QPalette::Light).valueF(), 0.85, 0.01);
}

}  // namespace
}  // namespace kivrel
