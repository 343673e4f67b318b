// The windows the agent shows of its own to teach and guide the user, drawn offscreen:
// the access guide's highlight and the tutorial's completion view.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <cstdlib>

#include "ui/HUDPalette.h"
#include "ui/QtHighlightWindow.h"
#include "ui/QtTutorialWindows.h"

namespace kivrel {
namespace {

struct OneScreen : Screens {
    float mainScreenHeight() override { return 900; }
    std::vector<Rect> screenFrames() override { return {{0, 0, 1440, 900}}; }
};

bool isRed(const QColor& c) {
    return c.alpha() > 128 && c.red() > 200 && c.green() < 120;
}

TEST(HighlightViewTest, BoxArrowAndWordsWhereTheCheckboxRowIs) {
    OneScreen screen;
    QtHighlightWindow window(screen);
    // Top-left (100, 50), 400 high, on a screen 900 high: 450 from the bottom.
    window.setFrame({100, 450, 668, 400}, true);
    EXPECT_EQ(window.view().geometry(), QRect(100, 50, 668, 400));

    const QImage image = window.view().grab().toImage();
    if (const char* keep = std::getenv("KIVREL_KEEP_PICTURES"))
        image.save(QString(keep) + "/highlight.png");
    ASSERT_EQ(image.height(), 400);
    // The box, from the bottom-left: x 11.5 to 368.5, y 41.5 to 68.5; Qt's rows 331.5
    // to 358.5. Its left and right edges, its top edge, and nothing inside.
    EXPECT_TRUE(isRed(image.pixelColor(11, 345)));
    EXPECT_TRUE(isRed(image.pixelColor(368, 345)));
    EXPECT_TRUE(isRed(image.pixelColor(200, 331)));
    EXPECT_EQ(image.pixelColor(200, 345).alpha(), 0);
    // The arrow: tip at (30, 75) from the bottom-left, turned 240 degrees, so its tail
    // lies 29 points up and to the right: Qt (30, 325) to (44.5, 299.9).
    EXPECT_TRUE(isRed(image.pixelColor(37, 312)));
    EXPECT_TRUE(isRed(image.pixelColor(31, 322)));
    EXPECT_EQ(image.pixelColor(20, 312).alpha(), 0);
    EXPECT_EQ(image.pixelColor(54, 312).alpha(), 0);
    // The words, red, on the line whose bottom is 105 from the bottom: above Qt's row 295.
    int redInText = 0;
    for (int x = 30; x < 230; ++x)
        for (int y = 270; y < 295; ++y) redInText += isRed(image.pixelColor(x, y));
    EXPECT_GT(redInText, 100);
    // Nothing above the words.
    for (int x = 0; x < 668; x += 7) ASSERT_EQ(image.pixelColor(x, 200).alpha(), 0) << x;

    const QPainterPath arrow = TBXHighlightView::arrowOutline();
    EXPECT_EQ(arrow.boundingRect(), QRectF(-29, -8, 29, 16));
}

TEST(HighlightViewTest, FadesAndHidesWithoutTakingTheKeyboard) {
    OneScreen screen;
    QtHighlightWindow window(screen);
    window.setAlphaValue(0.25);
    EXPECT_NEAR(window.view().windowOpacity(), 0.25, 0.01);
    window.orderFrontAndMakeKey();
    EXPECT_TRUE(window.view().isVisible());
    EXPECT_TRUE(window.view().windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window.view().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    window.orderOut();
    EXPECT_FALSE(window.view().isVisible());
}

TEST(TutorialWindowsTest, TheCompletionViewsControlsReachTheController) {
    QtTutorialWindows tutorial;
    int feedback = 0, prefs = 0, closes = 0;
    std::vector<bool> hidden;
    tutorial.open({[&] { ++closes; }, [&] { ++feedback; }, [&] { ++prefs; },
                   [&](bool on) { hidden.push_back(on); }},
                  {});
    tutorial.showCompletion("Snap Away", false);
    QWidget* first = tutorial.window(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Snap Away");
    auto* hide = first->findChild<QCheckBox*>("hideHUD");
    auto* feedbackButton = first->findChild<QPushButton*>("feedback");
    auto* prefsButton = first->findChild<QPushButton*>("launchPrefs");
    ASSERT_TRUE(hide && feedbackButton && prefsButton);
    hide->click();
    hide->click();
    feedbackButton->click();
    prefsButton->click();
    EXPECT_EQ(hidden, (std::vector<bool>{true, false}));
    EXPECT_EQ(feedback, 1);
    EXPECT_EQ(prefs, 1);
    // A window's close button asks the controller, which then closes all three.
    tutorial.window(1)->close();
    EXPECT_EQ(closes, 1);
}

TEST(TutorialWindowsTest, TheTextsNameTheKeysInForce) {
    QtTutorialWindows tutorial;
    TutorialKeys keys;
    keys.modifiers = "\u2303\u2318";  // Control and Super
    keys.right = "D";
    keys.down = "S";
    keys.left = "A";
    keys.up = "W";
    keys.under = "Q";
    tutorial.open({}, keys);
    const auto text = [&](TutorialHint h) { return tutorial.hint(h)->text().toStdString(); };
    EXPECT_EQ(text(TutorialHint::Step1),
              "Keep holding them and press D (or S): the outline moves to the next window.");
    EXPECT_EQ(text(TutorialHint::Step4), "Hold \u2303\u2318 again and press A (or W) twice.");
    EXPECT_EQ(text(TutorialHint::Step10), "Once more: press Q again to go further down the pile.");
    std::string all;
    for (int i = 0; i < 3; ++i)
        for (const QLabel* label : tutorial.window(i)->findChildren<QLabel*>())
            all += label->text().toStdString() + "\n";
    EXPECT_EQ(all.find("Ctrl"), std::string::npos) << all;
    EXPECT_EQ(all.find("\u2192"), std::string::npos) << all;
}

TEST(TutorialWindowsTest, TheCompletionViewIsBuiltOnceAndShowsWhetherThePanelIsHidden) {
    QtTutorialWindows tutorial;
    std::vector<bool> hidden;
    tutorial.open({{}, {}, {}, [&](bool on) { hidden.push_back(on); }}, {});
    tutorial.showCompletion("Snap Away", true);
    auto* hide = tutorial.window(0)->findChild<QCheckBox*>("hideHUD");
    ASSERT_NE(hide, nullptr);
    EXPECT_TRUE(hide->isChecked());
    EXPECT_TRUE(hidden.empty()) << "showing the view changed the setting";
    hide->click();                               // the user shows the panel again
    tutorial.showCompletion("Snap Away", true);  // a later release
    EXPECT_EQ(tutorial.window(0)->findChild<QCheckBox*>("hideHUD"), hide);
    EXPECT_FALSE(hide->isChecked());
    EXPECT_EQ(hidden, std::vector<bool>{false});
}

TEST(TutorialWindowsTest, TheWindowsAndTheirControlsWearTheLookOfTheirOpening) {
    TBXHUDTheme theme(Color{1, 0, 0, 1});
    QtTutorialWindows tutorial({}, {}, [&] { return HUDPalette::paletteFor(theme); });
    tutorial.open({}, {});
    theme.setBaseColor({0, 0, 1, 1});  // a later colour waits for the next opening
    tutorial.showCompletion("Snap Away", false);
    auto stops = [](const QWidget* w) {
        const QGradient* g = w->palette().brush(QPalette::Active, QPalette::Button).gradient();
        return g ? g->stops() : QGradientStops();
    };
    theme.setBaseColor({1, 0, 0, 1});
    QWidget probe;  // the palette of the red theme the windows opened with
    probe.setPalette(HUDPalette::paletteFor(theme));
    ASSERT_FALSE(stops(&probe).isEmpty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stops(tutorial.window(i)), stops(&probe)) << "window " << i;
        EXPECT_EQ(tutorial.window(i)->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
    auto* feedback = tutorial.window(0)->findChild<QPushButton*>("feedback");
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(stops(feedback), stops(&probe));
}

}  // namespace
}  // namespace kivrel
