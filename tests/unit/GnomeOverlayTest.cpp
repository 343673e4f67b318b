// The overlay handed over to GNOME Shell: a scene in device pixels as the shell's logical
// pixels on the monitor that shows it, and the panel's pixels in a file of the user's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <tuple>

#include "TempFolder.h"
#include "gnome/GnomeOverlay.h"

namespace kivrel {
namespace {

using test::TempFolder;

// A 1440x900 primary monitor at scale 1, a 1280x800 one at scale 2 to its right (2560 x
// 1600 device pixels from x = 1440).
const std::vector<GnomeMonitorRecord> kMonitors{{0, 0, 1440, 900, 1, true},
                                                {1440, 0, 1280, 800, 2, false}};

DrawnOverlay::Scene sceneOn(const Rect& window, float scale, const Rect& panel, double easing) {
    DrawnOverlay::Scene scene;
    scene.window = window;
    scene.stroke = {0, 0, 0.5f, 1};
    scene.fill = {0, 0, 1, 0.25f};
    scene.lineWidth = scale;
    scene.cornerRadius = 10;
    scene.easing = easing;
    DrawnOverlay::Panel p;
    p.frame = panel;
    p.width = static_cast<std::int32_t>(panel.width);
    p.height = static_cast<std::int32_t>(panel.height);
    p.pixels.assign(static_cast<std::size_t>(p.width) * p.height, 0x80402010u);
    scene.panel = p;
    return scene;
}

TEST(GnomeOverlay, ASceneBecomesTheShellsLogicalPixelsOnItsMonitor) {
    struct Case {
        const char* name;
        DrawnOverlay::Scene scene;
        std::tuple<int, int, int, int> outline, panel;
        double lineWidth, cornerRadius;
        std::uint32_t easeMs;
    };
    const Case cases[] = {
        // One device pixel per logical one: the outline's outer edge is the frame.
        {"primary, scale 1",
         sceneOn({100, 200, 500, 300}, 1, {275, 312, 150, 76}, 0.1),
         {100, 200, 500, 300},
         {275, 312, 150, 76},
         1,
         10,
         100},
        // Scale 2: the corner stays, sizes halve; a line of two device pixels is one
        // logical pixel wide.
        {"second, scale 2",
         sceneOn({1640, 100, 1000, 600}, 2, {1840, 300, 300, 152}, 0),
         {1540, 50, 500, 300},
         {1640, 150, 150, 76},
         1,
         5,
         0},
    };
    GnomeOverlay overlay({}, "/nowhere/panel");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GnomeOverlayRecord r = overlay.recordOf(c.scene, kMonitors);
        EXPECT_EQ(std::tuple(r.x, r.y, r.width, r.height), c.outline);
        EXPECT_EQ(std::tuple(r.panelX, r.panelY, r.panelWidth, r.panelHeight), c.panel);
        EXPECT_EQ(r.lineWidth, c.lineWidth);
        EXPECT_EQ(r.cornerRadius, c.cornerRadius);
        EXPECT_EQ(r.easeMs, c.easeMs);
        EXPECT_EQ(r.stroke, 0x000080ffu);
        EXPECT_EQ(r.fill, 0x0000ff40u);
        EXPECT_EQ(r.panelFile, "/nowhere/panel");
        EXPECT_EQ(std::tuple(r.pixelWidth, r.pixelHeight, r.stride),
                  std::tuple(static_cast<std::uint32_t>(c.scene.panel->width),
                             static_cast<std::uint32_t>(c.scene.panel->height),
                             static_cast<std::uint32_t>(c.scene.panel->width * 4)));
    }
}

TEST(GnomeOverlay, ThePanelsPixelsGoToAFileOnlyTheUserReads) {
    TempFolder folder;
    const std::string file = folder / "panel";
    std::vector<GnomeOverlayRecord> shown;
    GnomeOverlay overlay({[] { return kMonitors; },
                          [&](const GnomeOverlayRecord& r) {
                              shown.push_back(r);
                              return true;
                          },
                          [] {}},
                         file);
    const DrawnOverlay::Scene scene = sceneOn({100, 200, 500, 300}, 1, {275, 312, 4, 2}, 0);
    ASSERT_TRUE(overlay.show(scene));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].panelFile, file);
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 4u * 2 * 4);
    std::uint32_t first = 0;
    std::memcpy(&first, bytes.data(), sizeof first);  // in the machine's order
    EXPECT_EQ(first, 0x80402010u);

    // A link in the file's place is not followed: the outline shows without the panel.
    ASSERT_EQ(::unlink(file.c_str()), 0);
    ASSERT_EQ(::symlink((folder / "elsewhere").c_str(), file.c_str()), 0);
    ASSERT_TRUE(overlay.show(scene));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].panelFile.empty());
    EXPECT_FALSE(std::ifstream(folder / "elsewhere").good());
}

}  // namespace
}  // namespace kivrel
