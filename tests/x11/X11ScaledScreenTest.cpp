// A dense screen (2880x1800) scaled as people scale it: Xft.dpi 192 (what desktops set
// for HiDPI on X11, and Qt follows) and QT_SCALE_FACTOR 1.5. The window list is in
// device pixels and the overlay's widgets in Qt's device-independent pixels; read back
// from the screen, the outline must lie on the selected window's frame and the panel in
// its middle, and the arrows pick the windows they pick at scale 1.
#include <cstdlib>

#include "DesktopFixture.h"

namespace kivrel::test {
namespace {

struct Scale {
    const char* name;
    const char* resources;    // for xrdb, or nullptr
    const char* scaleFactor;  // QT_SCALE_FACTOR, or nullptr
    float ratio;
};

class X11ScaledScreenTest : public DesktopFixture {
protected:
    void SetUp() override {
        screenGeometry_ = "2880x1800x24";
        DesktopFixture::SetUp();
    }
    void TearDown() override {
        ::unsetenv("QT_SCALE_FACTOR");
        DesktopFixture::TearDown();
    }

    void startScaledAgent(const Scale& scale) {
        if (scale.resources) {
            const fs::path file = folder_ / "resources";
            std::ofstream(file) << scale.resources << "\n";
            Process merge({"xrdb", "-nocpp", "-merge", file.string()}, folder_ / "xrdb.log");
            ASSERT_EQ(merge.join(), 0) << readFile(folder_ / "xrdb.log");
        }
        if (scale.scaleFactor) ::setenv("QT_SCALE_FACTOR", scale.scaleFactor, 1);
        ASSERT_NO_FATAL_FAILURE(startAgent());
    }

    void selectAcrossTheScreen(const Scale& scale) {
        // Small enough that the panel is centred down their height too.
        addXterm("west", 80, 24, 100, 100);
        addXterm("east", 80, 24, 1900, 900);
        addXterm("south", 80, 24, 700, 1300);
        bringToFront("west");
        ASSERT_NO_FATAL_FAILURE(startScaledAgent(scale));

        // Two selections: right to the window on the right half, then down from there.
        for (const auto& [command, keycode] : {std::pair{1, kRight}, std::pair{2, kDown}}) {
            const std::string start = frontTitle();
            const std::string expected = expectedAfter(static_cast<std::size_t>(command));
            ASSERT_NE(expected, start) << describeWindows();
            const Screenshot before = screenshot();
            activate();
            ASSERT_NO_FATAL_FAILURE(expectSelectionDrawnOn(start, scale.ratio, before));
            tap(keycode);
            ASSERT_NO_FATAL_FAILURE(expectSelectionDrawnOn(expected, scale.ratio, before));
            release();
            ASSERT_TRUE(waitFor([&] { return !overlay() && activeTitle() == expected; }))
                << "active " << activeTitle() << "\n"
                << log();
        }
    }
};

constexpr Scale kXftDpi192{"Xft.dpi 192", "Xft.dpi: 192", nullptr, 2};
constexpr Scale kQtScaleFactor{"QT_SCALE_FACTOR 1.5", nullptr, "1.5", 1.5};

TEST_P(X11ScaledScreenTest, AtXftDpi192TheOutlineAndPanelLieOnTheSelectedWindow) {
    selectAcrossTheScreen(kXftDpi192);
}

TEST_P(X11ScaledScreenTest, AtAQtScaleFactorOfOneAndAHalfTheOutlineAndPanelLieOnTheSelectedWindow) {
    selectAcrossTheScreen(kQtScaleFactor);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11ScaledScreenTest, ::testing::Values(kWindowManagers[0]),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kivrel::test
