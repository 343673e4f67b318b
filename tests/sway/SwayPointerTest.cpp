// The mouse during a selection that stays up without a key held: a button pressed
// anywhere ends it as Escape does, on the output the selection is on and on another one,
// whether the pointer moved there during the selection or sat there before it; while the
// capture's panels are up, a click goes to them and ends nothing. The
// headless sway has no pointer of its own: the test's virtual pointer gives it one.
#include <fcntl.h>
#include <sys/stat.h>

#include "SwayDesktop.h"

namespace kivrel::test {
namespace {

class SwayPointerTest : public SwayDesktop {
protected:
    void TearDown() override {
        if (steps_ >= 0) ::close(steps_);
        pointer_.stop();
        SwayDesktop::TearDown();
    }

    /// The virtual pointer, fed its steps through a pipe; it says "ok" to each.
    void startPointer() {
        const fs::path in = folder_ / "pointer.in";
        ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0);
        pointer_ = Process(
            {"sh", "-c", std::string("exec ") + KIVREL_VIRTUAL_POINTER + " < " + in.string()},
            (folder_ / "pointer.out").string());
        steps_ = ::open(in.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(steps_, 0);
        ASSERT_TRUE(waitForFile(folder_ / "pointer.out", [](const std::string& text) {
            return text.find("ready\n") != std::string::npos;
        })) << readFile(folder_ / "pointer.out");
    }

    void pointerStep(const std::string& step) {
        const std::string line = step + "\n";
        ASSERT_EQ(::write(steps_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        const std::size_t done = ++stepsSent_;
        ASSERT_TRUE(waitForFile(folder_ / "pointer.out",
                                [&](const std::string& text) {
                                    std::size_t oks = 0;
                                    for (auto at = text.find("ok\n"); at != std::string::npos;
                                         at = text.find("ok\n", at + 1))
                                        ++oks;
                                    return oks >= done;
                                }))
            << step << ": " << readFile(folder_ / "pointer.out");
    }

    /// The pointer to a point of sway's layout (logical pixels).
    void moveTo(double x, double y) {
        Rect layout;
        for (const SwayOutput& o : windows_->outputs()) layout = unionRect(layout, o.logical);
        pointerStep("move " + std::to_string(static_cast<int>(x - layout.x)) + " " +
                    std::to_string(static_cast<int>(y - layout.y)) + " " +
                    std::to_string(static_cast<int>(layout.width)) + " " +
                    std::to_string(static_cast<int>(layout.height)));
    }
    void moveToMiddleOf(const Rect& r) { moveTo(r.x + r.width / 2, r.y + r.height / 2); }

    /// The left button pressed and let go.
    void click() {
        ASSERT_NO_FATAL_FAILURE(pointerStep("press 272"));
        ASSERT_NO_FATAL_FAILURE(pointerStep("release 272"));
    }

    Process pointer_;
    int steps_ = -1;
    std::size_t stepsSent_ = 0;
};

TEST_F(SwayPointerTest, AClickAnywhereEndsAPersistentSelectionAsEscapeDoes) {
    ASSERT_TRUE(ipc_->runCommand("create_output"));
    ASSERT_TRUE(waitFor([&] { return windows_->outputs().size() == 2; }));
    ASSERT_TRUE(ipc_->runCommand("focus output HEADLESS-1"));
    for (const char* title : {"left", "right"}) ASSERT_NO_FATAL_FAILURE(addFoot(title));
    ASSERT_NO_FATAL_FAILURE(startPointer());
    ASSERT_NO_FATAL_FAILURE(startAgent(true));
    const std::string starts = "Kivrel agent:    persistent selection starts";
    const std::string ends = "Kivrel agent:    persistent selection ends: mouse button";
    const std::string moved =
        "Kivrel agent:    moveOverlayToWindow:" + std::to_string(idOf("right"));

    struct Case {
        const char* name;
        /// The pointer goes to the other output once the selection is up; otherwise it
        /// stays over the window the selection moves to, where it was before.
        bool toOtherOutput;
    };
    for (const Case& c :
         {Case{"over the selected window", false}, Case{"on the other output", true}}) {
        SCOPED_TRACE(c.name);
        const Rect right = windowTitled("right").value_or(WindowInfo{}).bounds;
        // Sway's focus follows the pointer as it moves: the focus goes back to "left" after.
        if (!c.toOtherOutput) {
            ASSERT_NO_FATAL_FAILURE(moveToMiddleOf(right));
        }
        ASSERT_NO_FATAL_FAILURE(focus("left"));
        const std::size_t startsBefore = linesSaying(starts), endsBefore = linesSaying(ends),
                          movesBefore = linesSaying(moved);
        std::vector<std::string> typed = doubleTapKeys();
        typed.insert(typed.end(), {"-s", "300", "-k", "Right"});
        ASSERT_NO_FATAL_FAILURE(keys(typed));
        ASSERT_NO_FATAL_FAILURE(expectLogLine(starts, startsBefore));
        ASSERT_NO_FATAL_FAILURE(expectLogLine(moved, movesBefore));
        if (c.toOtherOutput) {
            const Rect other = windows_->outputs().at(1).logical;
            ASSERT_NO_FATAL_FAILURE(moveToMiddleOf(other));
        }
        ASSERT_NO_FATAL_FAILURE(click());
        ASSERT_NO_FATAL_FAILURE(expectLogLine(ends, endsBefore));
        // As Escape: back to where the selection started; the click reached no window.
        EXPECT_TRUE(waitFor([&] { return focusedTitle() == "left"; }))
            << "focused: " << focusedTitle() << "; " << log();
        EXPECT_EQ(linesSaying(ends), endsBefore + 1) << log();
    }
}

TEST_F(SwayPointerTest, AClickOnTheCapturesPanelGoesToThePanelAndEndsNothing) {
    for (const char* title : {"left", "right"}) ASSERT_NO_FATAL_FAILURE(addFoot(title));
    ASSERT_NO_FATAL_FAILURE(focus("left"));
    ASSERT_NO_FATAL_FAILURE(startPointer());
    ASSERT_NO_FATAL_FAILURE(startAgent(true));  // with "Debug" on: the capture key works
    // A keyboard present throughout, for the panels (see the capture test).
    Process keyboard({"wtype", "-s", "60000"}, folder_ / "keyboard.out");
    std::vector<std::string> typed = doubleTapKeys();
    typed.insert(typed.end(), {"-s", "300", "-k", "s"});
    ASSERT_NO_FATAL_FAILURE(keys(typed));
    ASSERT_NO_FATAL_FAILURE(expectLogLine("Kivrel agent:    persistent selection starts", 0));

    // The panel's title bar clicked: the panel has the pointer, not the overlay.
    const std::string panel = "Save Kivrel Debugging Screenshot";
    std::optional<WindowInfo> shown;
    ASSERT_TRUE(waitFor([&] {
        for (const WindowInfo& w :
             SwayWindowList(*ipc_, nullptr).allWindows().value_or(std::vector<WindowInfo>{}))
            if (w.title == panel) shown = w;
        return shown.has_value();
    })) << "no panel: "
        << log();
    ASSERT_NO_FATAL_FAILURE(moveTo(shown->bounds.x + shown->bounds.width / 2, shown->bounds.y + 5));
    ASSERT_NO_FATAL_FAILURE(click());
    ASSERT_NO_FATAL_FAILURE(answerPanel(panel));
    ASSERT_NO_FATAL_FAILURE(answerPanel("Save Kivrel Debugging Window Information"));
    ASSERT_NO_FATAL_FAILURE(expectLogLine("Kivrel agent:    deactivateOverlay", 0));
    EXPECT_EQ(linesSaying("Kivrel agent:    persistent selection ends: mouse button"), 0u) << log();
    EXPECT_TRUE(fs::exists(folder_ / "home/Kivrel_screenshot.png")) << log();
}

}  // namespace
}  // namespace kivrel::test
