// The overlay's Qt views, drawn offscreen: the outline, the tint, the panel's size with
// real font metrics, the shaped window without a compositing manager, and the scene handed
// over to a desktop that draws the overlay itself.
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
#include "ui/DrawnOverlayDisplay.h"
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

/// A desktop that draws the overlay, recording what it is handed.
struct RecordingDesktop : DrawnOverlay, Screens {
    std::vector<Scene> shown;
    int hidden = 0;
    bool show(const Scene& scene) override {
        shown.push_back(scene);
        return true;
    }
    void hide() override { ++hidden; }
    float scaleAt(const Rect&) override { return 1; }
    float mainScreenHeight() override { return 900; }
    std::vector<Rect> screenFrames() override { return {{0, 0, 1440, 900}}; }
};

TEST(DrawnOverlayDisplay, HandsOverTheWindowsFrameColoursAndThePanelAsTheOverlayPaintsIt) {
    RecordingDesktop desktop;
    DrawnOverlayDisplay display(desktop, desktop);
    auto view = std::make_shared<TBXOverlayView>();
    TBXTransparentWindow window(display, view);
    // An overlay widened by 10 on each side around a window at (110, 200) 180x150 from
    // the screen's bottom: (110, 550) from its top. Its panel lies 12 above the bottom.
    window.setFrame({100, 200, 200, 150}, false);
    view->setXInset(10);
    view->setFrameColor({1, 0, 0, 1});
    auto container = std::make_shared<ViewNode>();
    auto panel = std::make_shared<TBXHUDView>();
    panel->setFrame({0, 0, 80, 76});
    container->setFrame({60, 12, 80, 76});
    container->addSubview(panel);
    view->addSubview(container);

    window.orderFront();
    window.setEasing(0.1);
    window.display();  // two redraws in one turn: handed over once
    display.flush();
    ASSERT_EQ(desktop.shown.size(), 1u);
    const DrawnOverlay::Scene& scene = desktop.shown[0];
    EXPECT_EQ(scene.window, (Rect{110, 550, 180, 150}));
    EXPECT_EQ(scene.stroke, view->strokeColor());
    EXPECT_EQ(scene.fill, view->fillColor());
    EXPECT_EQ(scene.easing, 0) << "the first scene has nothing to ease from";
    ASSERT_TRUE(scene.panel);
    EXPECT_EQ(scene.panel->frame, (Rect{160, 612, 80, 76}));
    ASSERT_EQ(std::pair(scene.panel->width, scene.panel->height), std::pair(80, 76));
    // The panel's own drawing: a dark grey, two-thirds opaque, rounded at its corners.
    const QColor middle = QColor::fromRgba(scene.panel->pixels[38 * 80 + 40]);
    EXPECT_NEAR(middle.alphaF(), 0.65, 0.02);
    EXPECT_EQ(QColor::fromRgba(scene.panel->pixels[0]).alpha(), 0);

    // The same scene is not handed over again; a move is, with its easing.
    window.display();
    display.flush();
    EXPECT_EQ(desktop.shown.size(), 1u);
    window.setFrame({400, 200, 200, 150});
    display.flush();
    ASSERT_EQ(desktop.shown.size(), 2u);
    EXPECT_EQ(desktop.shown[1].easing, 0.1);
    EXPECT_EQ(desktop.shown[1].window, (Rect{410, 550, 180, 150}));

    window.orderOut();
    display.flush();
    EXPECT_EQ(desktop.hidden, 1);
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
