// Pictures on sway, read back from the screen: the preview of the selected window is the
// window as it looked when the selection started (cut from the outputs' pictures taken
// before the overlay showed), and the debug capture key saves the whole layout with the
// overlay in it.
#include <sys/stat.h>

#include <fstream>
#include <iomanip>

#include "SwayDesktop.h"

namespace kivrel::test {
namespace {

int red(std::uint32_t p) {
    return static_cast<int>((p >> 16) & 0xFF);
}
int green(std::uint32_t p) {
    return static_cast<int>((p >> 8) & 0xFF);
}
int blue(std::uint32_t p) {
    return static_cast<int>(p & 0xFF);
}
std::string hex(std::uint32_t p) {
    std::ostringstream out;
    out << std::hex << std::setw(6) << std::setfill('0') << (p & 0xFFFFFF);
    return out.str();
}

class SwayCaptureTest : public SwayDesktop {
protected:
    /// A foot terminal of colour `background` (RRGGBB) that turns `later` when the test
    /// calls `turn` with its title: the line written to its pipe lets its shell go on.
    void addTurningFoot(const std::string& title, const std::string& background,
                        const std::string& later) {
        const fs::path pipe = folder_ / (title + ".pipe");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        clients_[title] =
            Process({"foot", "-T", title, "--override=colors.background=" + background, "sh", "-c",
                     R"(read line < "$0"; printf '\033]11;#%s\033\\' "$1"; exec sleep 600)",
                     pipe.string(), later},
                    folder_ / (title + ".out"));
        ASSERT_TRUE(waitFor([&] { return idOf(title) != 0; }))
            << "foot " << title << " did not come up: " << readFile(folder_ / (title + ".out"));
    }
    void turn(const std::string& title) { std::ofstream(folder_ / (title + ".pipe")) << "go\n"; }

    static void showContent() {
        FilePreferences settings;
        settings.setValue("showContent", Value::boolean(true), "org.kivrel.Kivrel");
        ASSERT_TRUE(settings.synchronize("org.kivrel.Kivrel"));
    }

    /// The screen's pixel at a point of the layout, looked at again (each look a
    /// screenshot) until it is as asked or the deadline passes: drawing makes no event of
    /// sway's. `seen` keeps the last pixel looked at.
    bool untilPixel(double x, double y, const std::function<bool(std::uint32_t)>& wanted,
                    std::uint32_t& seen, double seconds = 5) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        seenAll_.clear();
        while (std::chrono::steady_clock::now() < deadline) {
            seen = screenshot().atLogical(x, y);
            if (seenAll_.empty() || seenAll_.back() != hex(seen)) seenAll_.push_back(hex(seen));
            if (wanted(seen)) return true;
        }
        return false;
    }

    /// A picture file decoded by ImageMagick; empty when it cannot be read.
    Picture decoded(const fs::path& png) {
        const fs::path ppm = folder_ / "decoded.ppm";
        Process convert({"convert", png.string(), "ppm:" + ppm.string()}, folder_ / "convert.out");
        if (convert.join() != 0) return {};
        return Picture::of(PpmImage::read(readFile(ppm)));
    }

    /// The pixels the last `untilPixel` saw, in turn.
    std::string seenAll() const {
        std::string all;
        for (const std::string& p : seenAll_) all += " " + p;
        return all;
    }
    std::vector<std::string> seenAll_;

    std::string movedTo(const std::string& title) {
        return "Kivrel agent:    moveOverlayToWindow:" + std::to_string(idOf(title));
    }
};

/// The outputs of a preview's desktop, and where its two windows open.
struct PreviewRow {
    const char* name;
    /// Sway's configuration beyond the test desktop's.
    const char* configuration;
    /// Outputs made at run time (`create_output`) before the windows open.
    int extraOutputs;
    const char* leftOutput;
    const char* rightOutput;
};

void PrintTo(const PreviewRow& row, std::ostream* out) {
    *out << row.name;
}

class SwayPreviewTest : public SwayCaptureTest, public ::testing::WithParamInterface<PreviewRow> {
protected:
    std::string configuration() const override { return GetParam().configuration; }
};

TEST_P(SwayPreviewTest, ShowsTheWindowAsItLookedWhenTheSelectionStarted) {
    const PreviewRow& row = GetParam();
    for (int i = 0; i < row.extraOutputs; ++i) ASSERT_TRUE(ipc_->runCommand("create_output"));
    ASSERT_TRUE(ipc_->runCommand(std::string("focus output ") + row.leftOutput));
    ASSERT_NO_FATAL_FAILURE(addFoot("left", "555555"));
    ASSERT_TRUE(ipc_->runCommand(std::string("focus output ") + row.rightOutput));
    ASSERT_NO_FATAL_FAILURE(addTurningFoot("right", "cc2222", "22cc22"));
    ASSERT_NO_FATAL_FAILURE(focus("left"));
    // A point of the right window's content, away from the panel in the middle.
    const Rect f = windowTitled("right").value_or(WindowInfo{}).bounds;
    const double x = f.x + 15, y = f.y + f.height * 3 / 4;
    std::uint32_t seen = 0;
    ASSERT_TRUE(untilPixel(
        x, y, [](std::uint32_t p) { return p == 0xcc2222; }, seen))
        << hex(seen) << "; see " << (folder_ / "shot.ppm");
    ASSERT_NO_FATAL_FAILURE(showContent());
    ASSERT_NO_FATAL_FAILURE(startAgent());
    const std::size_t before = linesSaying(movedTo("right"));
    Process typing = selection({"Right"}, 3000);
    const std::string pictured =
        "Kivrel agent:    previews: " + std::to_string(1 + row.extraOutputs) + " outputs pictured";
    ASSERT_NO_FATAL_FAILURE(expectLogLine(pictured, 0));
    // The window turns green once the picture is taken: the screen shows it green.
    turn("right");
    ASSERT_TRUE(untilPixel(
        x, y, [](std::uint32_t p) { return green(p) > red(p) + 80; }, seen))
        << "the window did not turn: " << hex(seen) << "; see " << (folder_ / "shot.ppm");
    ASSERT_NO_FATAL_FAILURE(expectLogLine(movedTo("right"), before));
    // Under the tint (bluer than the window was) lies the preview: the window red, as
    // the picture taken at the selection's start has it, not the green it is now.
    EXPECT_TRUE(untilPixel(
        x, y,
        [](std::uint32_t p) { return red(p) > green(p) + 80 && blue(p) > blue(0xcc2222) + 8; },
        seen))
        << "under the tint:" << seenAll() << "; see " << (folder_ / "shot.ppm") << "\n"
        << log();
    EXPECT_EQ(typing.join(), 0);
    EXPECT_EQ(log().find("no picture of"), std::string::npos) << log();
}

const PreviewRow kPreviewRows[] = {
    {"OneOutput", "", 0, "HEADLESS-1", "HEADLESS-1"},
    // The window on the unscaled output, the selection starting on the scaled one.
    {"ScaleTwoLeftOfScaleOne",
     "output HEADLESS-1 resolution 1440x900 scale 2 position 0 0\n"
     "output HEADLESS-2 resolution 1280x720 scale 1 position 720 0\n",
     1, "HEADLESS-1", "HEADLESS-2"},
    {"FractionalScale", "output HEADLESS-1 resolution 2160x1350 scale 1.5\n", 0, "HEADLESS-1",
     "HEADLESS-1"},
    {"ScaleTwo", "output HEADLESS-1 resolution 2880x1800 scale 2\n", 0, "HEADLESS-1", "HEADLESS-1"},
};

INSTANTIATE_TEST_SUITE_P(Desktops, SwayPreviewTest, ::testing::ValuesIn(kPreviewRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SwayCaptureTest, TheCaptureKeySavesTheWholeLayoutWithTheOverlay) {
    ASSERT_NO_FATAL_FAILURE(addFoot("left", "883333"));
    ASSERT_NO_FATAL_FAILURE(addFoot("right", "338833"));
    ASSERT_NO_FATAL_FAILURE(focus("left"));
    const Rect left = windowTitled("left").value_or(WindowInfo{}).bounds;
    const Rect right = windowTitled("right").value_or(WindowInfo{}).bounds;
    std::uint32_t seen = 0;
    ASSERT_TRUE(untilPixel(
        right.x + right.width / 2, right.y + right.height / 2,
        [](std::uint32_t p) { return p == 0x338833; }, seen))
        << hex(seen);
    const Picture before = screenshot();
    ASSERT_NO_FATAL_FAILURE(startAgent());  // with "Debug" on
    // A virtual keyboard present throughout: each run of wtype that makes the seat's
    // first keyboard makes Qt take a new one, and the key pressed with it reaches the
    // panel as held already, its press unseen.
    Process keyboard({"wtype", "-s", "60000"}, folder_ / "keyboard.out");
    // Ctrl+Alt, S: the capture, then its panels; the modifiers are let go meanwhile.
    Process typing = selection({"s"}, 1500);
    ASSERT_NO_FATAL_FAILURE(answerPanel("Save Kivrel Debugging Screenshot"));
    EXPECT_EQ(typing.join(), 0);
    ASSERT_NO_FATAL_FAILURE(answerPanel("Save Kivrel Debugging Window Information"));
    const fs::path png = folder_ / "home/Kivrel_screenshot.png";
    ASSERT_TRUE(waitForFile(folder_ / "home/Kivrel_window_data.txt",
                            [](const std::string& t) { return !t.empty(); }))
        << describe(SwayWindowList(*ipc_, nullptr).allWindows().value_or(std::vector<WindowInfo>{}))
        << "\n"
        << log();

    // The modifiers were let go during the panels: the selection ends after them, with
    // the selected window in front.
    ASSERT_NO_FATAL_FAILURE(expectLogLine("Kivrel agent:    deactivateOverlay", 0));
    EXPECT_TRUE(waitFor([&] { return focusedTitle() == "left"; })) << focusedTitle();

    const Picture shot = decoded(png);
    ASSERT_GT(shot.width, 0) << readFile(folder_ / "convert.out");
    // The whole layout, at its scale: the size of grim's screenshot of it.
    EXPECT_EQ(shot.width, before.width);
    EXPECT_EQ(shot.height, before.height);
    // The windows as they were, and the overlay's tint just inside the selected
    // window's left and bottom edges: bluer than the screen was there.
    EXPECT_EQ(shot.atLogical(right.x + right.width / 2, right.y + right.height / 2), 0x338833u);
    for (const auto& [x, y] : {std::pair<double, double>{left.x + 3, left.y + left.height / 2},
                               {left.x + left.width / 2, left.y + left.height - 3}})
        EXPECT_GT(blue(shot.atLogical(x, y)), blue(before.atLogical(x, y)) + 8)
            << "no tint at " << x << "," << y << ": " << hex(shot.atLogical(x, y));
    // Outside it, just right of its right edge, the other window untouched.
    EXPECT_EQ(shot.atLogical(left.x + left.width + 3 + 5, left.y + left.height / 2),
              before.atLogical(left.x + left.width + 3 + 5, left.y + left.height / 2));
}

}  // namespace
}  // namespace kivrel::test
