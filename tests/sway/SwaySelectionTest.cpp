// The agent on a headless sway: selections over foot terminals, tiled and floating, and
// over an X11 program's window through XWayland, driven by a virtual keyboard with a
// person's gaps between the keys.
#include <signal.h>

#include "SwayDesktop.h"

namespace kivrel::test {
namespace {

class SwaySelectionTest : public SwayDesktop {
protected:
    /// Two tiled terminals side by side, and two floating ones that overlap each other
    /// over the left one; "floatB" has the focus. On an output at `scale` sway's layout
    /// has that many times fewer pixels.
    void fourWindows(int scale = 1) {
        for (const char* title : {"left", "right", "floatA", "floatB"})
            ASSERT_NO_FATAL_FAILURE(addFoot(title));
        ASSERT_NO_FATAL_FAILURE(
            placeFloating("floatA", 100 / scale, 150 / scale, 400 / scale, 300 / scale));
        ASSERT_NO_FATAL_FAILURE(
            placeFloating("floatB", 320 / scale, 330 / scale, 400 / scale, 300 / scale));
        ASSERT_NO_FATAL_FAILURE(focus("floatA"));
        ASSERT_NO_FATAL_FAILURE(focus("floatB"));
        // The window list in sway's logical pixels: the halves of the screen and the
        // floating frames where they were put.
        const auto s = static_cast<float>(scale);
        const std::pair<const char*, Rect> placed[] = {
            {"left", {0, 0, 720 / s, 900 / s}},
            {"right", {720 / s, 0, 720 / s, 900 / s}},
            {"floatA", {100 / s, 150 / s, 400 / s, 300 / s}},
            {"floatB", {320 / s, 330 / s, 400 / s, 300 / s}}};
        for (const auto& [title, frame] : placed)
            EXPECT_EQ(windowTitled(title).value_or(WindowInfo{}).bounds, frame)
                << title << describe(windows());
        ASSERT_NO_FATAL_FAILURE(findSamplePoints());
        ASSERT_NO_FATAL_FAILURE(startAgent());
    }

    /// For each window, a point of it that shows: no window in front of it covers it.
    void findSamplePoints() {
        const std::vector<WindowInfo> all = windows();
        for (auto it = all.begin(); it != all.end(); ++it) {
            const WindowInfo& w = *it;
            const Rect& f = w.bounds;
            // On the screen only: a window may reach past it.
            const Rect screen = windows_->outputs().front().logical;
            for (int y = static_cast<int>(std::min(f.y + f.height, screen.height)) - 10;
                 y > f.y && !samples_.count(*w.title); y -= 10)
                for (int x = static_cast<int>(f.x) + 10; x < std::min(f.x + f.width, screen.width);
                     x += 10) {
                    const bool shows = std::none_of(all.begin(), it, [&](const WindowInfo& o) {
                        return inside(o.bounds, x, y);
                    });
                    if (!shows) continue;
                    samples_[*w.title] = {x, y};
                    break;
                }
            ASSERT_TRUE(samples_.count(*w.title))
                << "no point of " << *w.title << " shows: " << describe(all);
        }
    }

    /// The windows the commands select, one after another, from the focused window.
    std::vector<std::string> expectedWay(const std::vector<std::size_t>& commands) {
        std::vector<std::string> way;
        for (std::size_t n = 1; n <= commands.size(); ++n)
            way.push_back(expectedAfter({commands.begin(), commands.begin() + n}));
        return way;
    }
};

// Front to back floatB, floatA, then the tiled halves; floatA, floatB and "left" make one
// pile, "right" touches them and stands alone. Moves compare the edges on their side, a
// window of the selected one's pile first, and ties go to the frontmost.

TEST_F(SwaySelectionTest, ArrowsAndTheUnderKeyMoveTheSelectionAndLettingGoFocusesIt) {
    ASSERT_NO_FATAL_FAILURE(fourWindows());
    // Left from floatB: floatA's left edge is the nearest of its pile's. Under floatA lies
    // "left". Right, back against the first way: the left edges, floatA's the nearest.
    const std::vector<std::string> way = {"floatA", "left", "floatA"};
    EXPECT_EQ(expectedWay({3, 4, 1}), way) << "by the navigation rules on sway's window list";
    const std::vector<std::string> keysOfWay = {"Left", "slash", "Right"};
    std::string current = "floatB";
    Process keys = selection(keysOfWay);
    ASSERT_NO_FATAL_FAILURE(expectLogLine("Kivrel agent:    ActivateOverlay", 0));
    ASSERT_NO_FATAL_FAILURE(expectOverlayOn(current));
    for (std::size_t i = 0; i < way.size(); ++i) {
        ASSERT_NE(way[i], current) << "a step of the test's way that does not move";
        const std::string moved =
            "Kivrel agent:    moveOverlayToWindow:" + std::to_string(idOf(way[i]));
        ASSERT_NO_FATAL_FAILURE(expectLogLine(moved, linesSaying(moved)))
            << "after " << keysOfWay[i];
        ASSERT_NO_FATAL_FAILURE(expectOverlayOn(way[i])) << "after " << keysOfWay[i];
        current = way[i];
    }
    EXPECT_EQ(keys.join(), 0);
    EXPECT_TRUE(waitFor([&] { return focusedTitle() == current && !agentWindowShows(); }))
        << "focused: " << focusedTitle() << "; " << log();

    // A second selection in a row starts on the window the first one brought forward:
    // right from floatA, floatB's right edge and the left half's are as near, and floatB
    // is in front.
    const std::string next = "floatB";
    EXPECT_EQ(expectedAfter({1}), next);
    ASSERT_NE(next, current);
    keys = selection({"Right"}, 300);
    EXPECT_EQ(keys.join(), 0);
    EXPECT_TRUE(waitFor([&] { return focusedTitle() == next && !agentWindowShows(); }))
        << "focused: " << focusedTitle() << ", expected " << next << "; " << log();
}

TEST_F(SwaySelectionTest, EscapeReturnsToTheWindowWhereTheSelectionStarted) {
    ASSERT_NO_FATAL_FAILURE(fourWindows());
    // Right from floatB: the left half, of its pile, ends where floatB ends.
    const std::string target = "left";
    EXPECT_EQ(expectedAfter({1}), target);
    Process keys = selection({"Right", "Escape"});
    const std::string moved =
        "Kivrel agent:    moveOverlayToWindow:" + std::to_string(idOf(target));
    ASSERT_NO_FATAL_FAILURE(expectLogLine(moved, 0));
    ASSERT_NO_FATAL_FAILURE(expectOverlayOn(target));
    EXPECT_EQ(keys.join(), 0);
    EXPECT_TRUE(waitFor([&] { return focusedTitle() == "floatB" && !agentWindowShows(); }))
        << "focused: " << focusedTitle() << "; " << log();
}

TEST_F(SwaySelectionTest, TheBindingsFollowTheKeysAndGoWhenTheAgentEndsAndItEndsWithSway) {
    ASSERT_NO_FATAL_FAILURE(fourWindows());
    // A binding of the test's own marks the end of what the keys below set off.
    ASSERT_TRUE(ipc_->runCommand("bindsym Ctrl+Mod1+F12 nop test-marker"));
    auto heardAfterMarker = [&](const std::string& command, const std::string& key = "Right") {
        heard_.clear();
        tap(key);
        tap("F12");
        EXPECT_TRUE(waitFor([&] {
            return std::any_of(heard_.begin(), heard_.end(), [](const SwayIpc::Message& m) {
                return m.payload.dump().find("test-marker") != std::string::npos;
            });
        }));
        return std::any_of(heard_.begin(), heard_.end(), [&](const SwayIpc::Message& m) {
            return m.payload.dump().find(command) != std::string::npos;
        });
    };
    EXPECT_TRUE(heardAfterMarker("nop kivrel key 124")) << "the agent's binding is not there";

    // Right moved to D in the preferences: the agent binds D instead.
    FilePreferences settings;
    settings.setValue("moveRightHotKey", Value::dictionary({{"keycode", Value::string("2")}}),
                      "org.kivrel.Kivrel");
    ASSERT_TRUE(settings.synchronize("org.kivrel.Kivrel"));
    Process notice({"gdbus", "emit", "--session", "--object-path", "/org/kivrel/Notifications",
                    "--signal", "org.kivrel.Notifications.Notification",
                    "Kivrel Preferences Changed", "org.kivrel.Kivrel", "true", "@a{sv} {}"});
    ASSERT_EQ(notice.join(), 0);
    EXPECT_TRUE(waitFor([&] { return heardAfterMarker("nop kivrel key 2", "d"); }))
        << "D is not bound: " << log();
    EXPECT_FALSE(heardAfterMarker("nop kivrel key 124")) << "Right is still bound";

    // The selections the taps made have ended: the four windows and no overlay, looked
    // for while the agent still runs (after its end no window can be its).
    const pid_t agent = agent_.pid();
    EXPECT_TRUE(waitFor([&] { return windows().size() == 4 && !agentWindowShows(agent); }))
        << describe(windows()) << log();
    ::kill(agent, SIGTERM);
    EXPECT_EQ(agent_.join(), 0) << log();
    EXPECT_FALSE(heardAfterMarker("nop kivrel")) << "a binding of the agent's outlived it";

    // Sway ends: the agent ends with it. Whichever it hears first, sway's shutdown event
    // (the agent says it terminates and ends with 0) or its Wayland connection breaking
    // (Qt ends the process with 1 and says so).
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ipc_->runCommand("exit");
    const int code = agent_.join();
    const bool said = code == 0 ? log().find("applicationWillTerminate") != std::string::npos
                                : log().find("Wayland connection broke") != std::string::npos;
    EXPECT_TRUE((code == 0 || code == 1) && said) << "exit code " << code << ": " << log();
}

/// Sway with XWayland: an X11 program's window beside a terminal.
class SwayXwaylandTest : public SwaySelectionTest {
protected:
    bool xwayland() const override { return true; }

    /// An X11 window with the title's bytes, tiled right of the windows there; `shown`, its
    /// title as the window list gives it. It runs as sway's user, whom XWayland lets in, on
    /// the display sway names to the programs it starts.
    void addX11Window(const std::string& title, const std::string& shown) {
        const fs::path display = folder_ / "runtime/display";
        ASSERT_TRUE(ipc_->runCommand("exec echo \"$DISPLAY\" > " + display.string()));
        ASSERT_TRUE(waitForFile(display, [](const std::string& text) {
            return text.size() > 1 && text.back() == '\n';
        }));
        const std::string name = readFile(display);
        const fs::path program = folder_ / "x11_window";
        fs::copy_file(KIVREL_X11_WINDOW, program);
        clients_["x11"] = Process(
            asSwayUser({"env", "DISPLAY=" + name.substr(0, name.size() - 1), program, title}),
            folder_ / "x11.out");
        ASSERT_TRUE(waitFor([&] { return idOf(shown) != 0; }))
            << "the X11 window did not come up: " << readFile(folder_ / "x11.out")
            << describe(windows());
    }
};

TEST_F(SwayXwaylandTest, AWindowTitledInLatin1IsSelectedAndTheAgentReadsSwayOn) {
    // "café" in Latin-1, which is no UTF-8: the byte is read as U+FFFD.
    const std::string latin1 = "caf\xE9", mended = "caf\xEF\xBF\xBD";
    ASSERT_NO_FATAL_FAILURE(addFoot("left"));
    ASSERT_NO_FATAL_FAILURE(addX11Window(latin1, mended));
    // Sway hands the title on as the bytes it was given.
    const fs::path tree = folder_ / "tree.json";
    ASSERT_EQ(Process({"swaymsg", "-r", "-t", "get_tree"}, tree).join(), 0);
    ASSERT_NE(readFile(tree).find("\"name\": \"" + latin1 + "\""), std::string::npos)
        << "sway's tree has no Latin-1 title: see " << tree;
    ASSERT_NO_FATAL_FAILURE(focus("left"));
    ASSERT_EQ(expectedAfter({1}), mended);
    ASSERT_NO_FATAL_FAILURE(startAgent());

    Process keys = selection({"Right"}, 600);
    ASSERT_NO_FATAL_FAILURE(expectLogLine("Kivrel agent:    moving to new window:" + mended, 0));
    EXPECT_EQ(keys.join(), 0);
    EXPECT_TRUE(waitFor([&] { return focusedTitle() == mended && !agentWindowShows(); }))
        << "focused: " << focusedTitle() << "; " << log();
    // The agent reads sway on: the next selection brings the terminal back.
    keys = selection({"Left"}, 300);
    EXPECT_EQ(keys.join(), 0);
    EXPECT_TRUE(waitFor([&] { return focusedTitle() == "left" && !agentWindowShows(); }))
        << "focused: " << focusedTitle() << "; " << log();
    EXPECT_TRUE(agent_.running()) << log();
}

}  // namespace
}  // namespace kivrel::test
