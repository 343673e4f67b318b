// The overlay as sway's users meet it, one row of the table a desktop: two outputs at
// different scales, a fractional scale, a fullscreen window, a bar, the pointer moved
// during a selection, the persistent selection. Each foot window has a background
// colour of its own, and the outline is read from the screen: just inside each edge of
// the selected window the tint shows, just outside it the screen is as it was.
#include "SwayDesktop.h"

namespace kivrel::test {
namespace {

/// One foot window of a row: its title, its colour and the output it opens on.
struct Foot {
    const char* title;
    const char* background;
    const char* output;
};

/// One desktop and a selection on it.
struct Row {
    const char* name;
    /// Sway's configuration beyond the test desktop's (outputs, a bar).
    const char* configuration;
    /// Outputs made at run time (`create_output`) before the windows open.
    int extraOutputs;
    std::vector<Foot> windows;
    /// The window focused when the selection starts; made fullscreen when asked.
    const char* start;
    bool fullscreen;
    /// The command keys of the selection and the windows they select, one a key.
    std::vector<std::string> keys;
    std::vector<std::string> way;
    /// The pointer is moved into this window once the selection is up (empty: not).
    const char* pointerInto;
    /// The selection made persistent by a double tap, its keys typed without modifiers,
    /// one run of wtype a step, and ended with Return.
    bool persistent;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class SwayOverlayTest : public SwayDesktop, public ::testing::WithParamInterface<Row> {
protected:
    std::string configuration() const override { return GetParam().configuration; }

    void arrange() {
        const Row& row = GetParam();
        for (int i = 0; i < row.extraOutputs; ++i) ASSERT_TRUE(ipc_->runCommand("create_output"));
        for (const Foot& foot : row.windows) {
            ASSERT_TRUE(ipc_->runCommand(std::string("focus output ") + foot.output));
            ASSERT_NO_FATAL_FAILURE(addFoot(foot.title, foot.background));
        }
        ASSERT_NO_FATAL_FAILURE(focus(row.start));
        if (row.fullscreen) {
            ASSERT_TRUE(
                ipc_->runCommand(std::string("[title=\"^") + row.start + "$\"] fullscreen enable"));
            ASSERT_TRUE(waitFor([&] { return expectedAfter({}) == row.start && fullScreenNow(); }));
        }
        // A bar at the top moves the workspace, and with it every window, down.
        if (std::string(row.configuration).find("bar {") != std::string::npos) {
            ASSERT_TRUE(waitFor([&] {
                return windowTitled(row.start).value_or(WindowInfo{}).bounds.y > 0;
            })) << "the bar did not come: "
                << describe(windows());
        }
        // Sway has laid out the windows (and the bar) when each shows its colour.
        ASSERT_TRUE(untilScreenShows([&] { return allShowTheirColours(); }, 10))
            << describe(windows()) << " see " << (folder_ / "shot.ppm");
        ASSERT_NO_FATAL_FAILURE(startAgent(row.persistent));
        before_ = screenshot();
    }

    bool fullScreenNow() {
        const WindowInfo w = windowTitled(GetParam().start).value_or(WindowInfo{});
        const Rect output = outputOf(w.bounds);
        return w.bounds == output;
    }

    Rect outputOf(const Rect& frame) {
        for (const SwayOutput& o : windows_->outputs())
            if (inside(o.logical, static_cast<int>(frame.x + frame.width / 2),
                       static_cast<int>(frame.y + frame.height / 2)))
                return o.logical;
        return {};
    }

    /// The middle of a window's content shows its background colour.
    bool allShowTheirColours() {
        const Picture shot = screenshot();
        for (const Foot& foot : GetParam().windows) {
            const std::optional<WindowInfo> w = windowTitled(foot.title);
            if (!w) return false;
            if (!w->onScreen) continue;
            const std::uint32_t colour = std::stoul(foot.background, nullptr, 16);
            const Rect& f = w->bounds;
            if (shot.atLogical(f.x + f.width / 2, f.y + f.height / 2) != colour) return false;
        }
        return true;
    }

    /// Points 3 logical pixels inside and outside the middle of each edge of a frame.
    struct EdgePoints {
        std::vector<std::pair<double, double>> inside, outside;
    };
    static EdgePoints edgePoints(const Rect& f) {
        const double d = 3, midX = f.x + f.width / 2, midY = f.y + f.height / 2;
        const double left = f.x, right = f.x + f.width, top = f.y, bottom = f.y + f.height;
        return {{{left + d, midY}, {right - d, midY}, {midX, top + d}, {midX, bottom - d}},
                {{left - d, midY}, {right + d, midY}, {midX, top - d}, {midX, bottom + d}}};
    }

    /// The outline lies on the window: tinted just inside each edge, unchanged just
    /// outside (where the layout has a pixel). Looked at again until it holds or the
    /// deadline passes: sway draws the overlay's frame after the agent commits it.
    void expectOutlineOn(const std::string& title) {
        const Rect frame = windowTitled(title).value_or(WindowInfo{}).bounds;
        std::string why;
        const auto holds = [&] {
            const Picture shot = screenshot();
            const EdgePoints points = edgePoints(frame);
            for (const auto& [x, y] : points.inside)
                if (!tintedSinceBefore(shot, x, y)) {
                    why = "not tinted inside at " + std::to_string(x) + "," + std::to_string(y);
                    return false;
                }
            for (const auto& [x, y] : points.outside)
                if (shot.holdsLogical(x, y) && !outsideLayout(x, y) &&
                    shot.atLogical(x, y) != before_.atLogical(x, y)) {
                    why = "changed outside at " + std::to_string(x) + "," + std::to_string(y);
                    return false;
                }
            return true;
        };
        const bool held = untilScreenShows(holds);
        if (!held)
            fs::copy_file(folder_ / "shot.ppm", folder_ / ("outline-" + title + ".ppm"),
                          fs::copy_options::overwrite_existing);
        EXPECT_TRUE(held) << title << " at " << frame.x << "," << frame.y << " " << frame.width
                          << "x" << frame.height << ": " << why << "; see "
                          << (folder_ / ("outline-" + title + ".ppm")) << "\n"
                          << log();
    }

    /// The overlay's tint (the selection colour, blue by default, laid over the window)
    /// at a point: bluer than before the selection.
    bool tintedSinceBefore(const Picture& shot, double x, double y) const {
        const auto blueness = [](std::uint32_t p) {
            return static_cast<int>(p & 0xFF) - static_cast<int>((p >> 16) & 0xFF);
        };
        return blueness(shot.atLogical(x, y)) > blueness(before_.atLogical(x, y)) + 8;
    }

    /// Looks at the screen again and again (each look is a screenshot) until it shows
    /// what is asked or the deadline passes: drawing the overlay makes no event of sway's.
    static bool untilScreenShows(const std::function<bool()>& shows, double seconds = 5) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline)
            if (shows()) return true;
        return false;
    }

    bool outsideLayout(double x, double y) {
        for (const SwayOutput& o : windows_->outputs())
            if (x >= o.logical.x && x < o.logical.x + o.logical.width && y >= o.logical.y &&
                y < o.logical.y + o.logical.height)
                return false;
        return true;
    }

    std::string movedTo(const std::string& title) {
        return "Kivrel agent:    moveOverlayToWindow:" + std::to_string(idOf(title));
    }
    /// Step `step` of the row's way: the agent says it moved there (the baselines are
    /// counted before the keys are sent), and the outline shows it.
    void expectStep(std::size_t step, const std::map<std::string, std::size_t>& before) {
        const std::vector<std::string>& way = GetParam().way;
        const std::string& title = way[step];
        const auto earlier = static_cast<std::size_t>(
            std::count(way.begin(), way.begin() + static_cast<std::ptrdiff_t>(step), title));
        ASSERT_NO_FATAL_FAILURE(expectLogLine(movedTo(title), before.at(title) + earlier));
        ASSERT_NO_FATAL_FAILURE(expectOutlineOn(title));
    }
    std::map<std::string, std::size_t> movesSaid() {
        std::map<std::string, std::size_t> said;
        for (const std::string& title : GetParam().way) said[title] = linesSaying(movedTo(title));
        return said;
    }

    Picture before_;
};

TEST_P(SwayOverlayTest, TheOutlineLiesOnTheSelectedWindowAndTheKeysReachTheAgent) {
    const Row& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(arrange());
    const std::string last = row.way.empty() ? row.start : row.way.back();
    if (row.persistent) {
        // The double tap, then each key alone, in one run of wtype: a virtual keyboard
        // that ends takes its keys with it.
        std::vector<std::string> a = doubleTapKeys();
        for (const std::string& key : row.keys) a.insert(a.end(), {"-s", "1500", "-k", key});
        a.insert(a.end(), {"-s", "1500", "-k", "Return"});
        const auto before = movesSaid();
        Process typing = startKeys(a);
        ASSERT_NO_FATAL_FAILURE(expectLogLine("Kivrel agent:    persistent selection starts", 0));
        ASSERT_NO_FATAL_FAILURE(expectOutlineOn(row.start));
        for (std::size_t i = 0; i < row.keys.size(); ++i)
            ASSERT_NO_FATAL_FAILURE(expectStep(i, before)) << "after " << row.keys[i];
        EXPECT_EQ(typing.join(), 0);
        ASSERT_NO_FATAL_FAILURE(
            expectLogLine("Kivrel agent:    persistent selection ends: Return", 0));
    } else {
        const auto before = movesSaid();
        Process typing = selection(row.keys, 1500);
        ASSERT_NO_FATAL_FAILURE(expectLogLine("Kivrel agent:    ActivateOverlay", 0));
        ASSERT_NO_FATAL_FAILURE(expectOutlineOn(row.start));
        if (*row.pointerInto) {
            // Under sway's focus-follows-mouse the window under the pointer would take the
            // keyboard: the overlay holds it, and the selection goes on.
            const Rect into = windowTitled(row.pointerInto).value_or(WindowInfo{}).bounds;
            ASSERT_TRUE(ipc_->runCommand(
                "seat - cursor set " + std::to_string(static_cast<int>(into.x + into.width / 2)) +
                " " + std::to_string(static_cast<int>(into.y + into.height / 2))));
        }
        for (std::size_t i = 0; i < row.keys.size(); ++i)
            ASSERT_NO_FATAL_FAILURE(expectStep(i, before)) << "after " << row.keys[i];
        EXPECT_EQ(typing.join(), 0);
        EXPECT_EQ(linesSaying("Kivrel agent:    deactivateOverlay"), 1u) << log();
    }
    EXPECT_TRUE(waitFor([&] { return focusedTitle() == last; }))
        << "focused: " << focusedTitle() << ", expected " << last << "; " << log();
    // Nothing of the overlay is left on the screen.
    EXPECT_TRUE(untilScreenShows([&] {
        const Picture shot = screenshot();
        const EdgePoints points = edgePoints(windowTitled(last).value_or(WindowInfo{}).bounds);
        // The title bar (the top edge) changes its colour with the focus: the other three.
        return std::none_of(
                   points.inside.begin(), points.inside.begin() + 2,
                   [&](const auto& p) { return tintedSinceBefore(shot, p.first, p.second); }) &&
               !tintedSinceBefore(shot, points.inside[3].first, points.inside[3].second);
    })) << "the overlay stayed; see "
        << (folder_ / "shot.ppm");
}

const Row kRows[] = {
    {"TwoOutputsScaleTwoLeftOfScaleOne",
     "output HEADLESS-1 resolution 1440x900 scale 2 position 0 0\n"
     "output HEADLESS-2 resolution 1280x720 scale 1 position 720 0\n",
     1,
     {{"left", "883333", "HEADLESS-1"}, {"right", "338833", "HEADLESS-2"}},
     "left",
     false,
     {"Right"},
     {"right"},
     "",
     false},
    {"FractionalScale",
     "output HEADLESS-1 resolution 2160x1350 scale 1.5\n",
     0,
     {{"left", "883333", "HEADLESS-1"}, {"right", "338833", "HEADLESS-1"}},
     "left",
     false,
     {"Right"},
     {"right"},
     "",
     false},
    {"AboveAFullscreenWindow",
     "",
     0,
     {{"left", "883333", "HEADLESS-1"}, {"right", "338833", "HEADLESS-1"}},
     "right",
     true,
     {},
     {},
     "",
     false},
    {"WithABar",
     "bar {\n  position top\n  tray_output none\n}\n",
     0,
     {{"left", "883333", "HEADLESS-1"}, {"right", "338833", "HEADLESS-1"}},
     "left",
     false,
     {"Right"},
     {"right"},
     "",
     false},
    {"PointerMovedDuringTheSelection",
     "",
     0,
     {{"left", "883333", "HEADLESS-1"}, {"right", "338833", "HEADLESS-1"}},
     "left",
     false,
     {"Right", "Left"},
     {"right", "left"},
     "right",
     false},
    {"PersistentSelection",
     "",
     0,
     {{"left", "883333", "HEADLESS-1"}, {"right", "338833", "HEADLESS-1"}},
     "left",
     false,
     {"Right"},
     {"right"},
     "",
     true},
};

INSTANTIATE_TEST_SUITE_P(Desktops, SwayOverlayTest, ::testing::ValuesIn(kRows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kivrel::test
