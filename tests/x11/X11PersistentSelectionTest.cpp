// The selection a double tap of Ctrl+Alt leaves up, on a real desktop: the arrows,
// Return, Escape and another tap work without a key held, and however it ends the
// keyboard comes back: "abc" typed next reaches the xterm in front.
#include <csignal>
#include <functional>

#include "DesktopFixture.h"

namespace kivrel::test {
namespace {

constexpr std::uint8_t kB = 56, kC = 54;

class X11PersistentSelectionTest : public DesktopFixture {
protected:
    /// Three xterms that write what is typed into them to a file each: "left" and
    /// "lower" overlap, "right" stands alone and comes up in front.
    void typingDesktop() {
        ASSERT_NO_FATAL_FAILURE(setSetting("doubleClickToActivate", Value::boolean(true)));
        for (const auto& [title, x, y] :
             {std::tuple{"left", 60, 80}, {"lower", 300, 300}, {"right", 900, 100}}) {
            ASSERT_NO_FATAL_FAILURE(addProgram(
                title, {"xterm", "-T", title, "-geometry",
                        "60x16+" + std::to_string(x) + "+" + std::to_string(y), "-e", "sh", "-c",
                        "cat > '" + (folder_ / title).string() + ".typed'"}));
        }
        ASSERT_NO_FATAL_FAILURE(startAgent());
    }
    /// Ctrl+Alt tapped twice, as quickly as people double-click (a tap is quick by nature,
    /// so these keys come closer together than other keys of the tests); `beforeTap` is
    /// called with 0 and 1 before each tap.
    void doubleTap(const std::function<void(int)>& beforeTap = {}) {
        using std::chrono::milliseconds;
        for (int i = 0; i < 2; ++i) {
            if (beforeTap) beforeTap(i);
            for (const auto& [keycode, down, pause] : {std::tuple{kControl, true, 30},
                                                       {kAlt, true, 90},
                                                       {kAlt, false, 30},
                                                       {kControl, false, 120}}) {
                xcb_test_fake_input(x_->get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                                    XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
                x_->flush();
                std::this_thread::sleep_for(milliseconds(pause));
            }
        }
    }
    /// The selection is up on that window and stays up with no key held.
    void expectPersistentOn(const std::string& title) {
        ASSERT_TRUE(waitFor([&] { return overlayOn(title); })) << log();
        std::this_thread::sleep_for(kKeyGap);
        ASSERT_TRUE(overlayOn(title)) << "the selection did not stay up\n" << log();
    }
    /// Types "abc" and Return; true when the window's xterm received them.
    bool typingReaches(const std::string& title) {
        for (std::uint8_t k : {kA, kB, kC, kReturn}) tap(k);
        return waitForFile(folder_ / (title + ".typed"), [](const std::string& text) {
            return text.find("abc\n") != std::string::npos;
        });
    }
    void expectFrontAndTyping(const std::string& title) {
        ASSERT_TRUE(waitFor([&] { return !overlay() && activeTitle() == title; }))
            << "active: " << activeTitle() << "\n"
            << log();
        EXPECT_TRUE(typingReaches(title)) << "the keyboard was not given back\n" << log();
    }
};

TEST_P(X11PersistentSelectionTest, ArrowsAndReturnWithoutAKeyHeldBringTheWindowForward) {
    ASSERT_NO_FATAL_FAILURE(typingDesktop());
    doubleTap();
    ASSERT_NO_FATAL_FAILURE(expectPersistentOn("right"));
    tap(kRight);  // round to the far left
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    tap(kDown);
    ASSERT_TRUE(waitFor([&] { return overlayOn("lower"); })) << log();
    tap(kReturn);
    ASSERT_NO_FATAL_FAILURE(expectFrontAndTyping("lower"));
}

TEST_P(X11PersistentSelectionTest, EscapeAThirdTapAndAClosedWindowEachGiveTheKeyboardBack) {
    ASSERT_NO_FATAL_FAILURE(typingDesktop());
    // Escape: back to where it started.
    doubleTap();
    ASSERT_NO_FATAL_FAILURE(expectPersistentOn("right"));
    tap(kRight);
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    tap(kEscape);
    ASSERT_NO_FATAL_FAILURE(expectFrontAndTyping("right"));
    // Another tap brings the selection forward.
    doubleTap();
    ASSERT_NO_FATAL_FAILURE(expectPersistentOn("right"));
    tap(kRight);
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    key(kControl, true);
    key(kAlt, true);
    key(kAlt, false);
    key(kControl, false);
    ASSERT_NO_FATAL_FAILURE(expectFrontAndTyping("left"));
    // The selected window closes: the selection starts again on the window in front,
    // and Escape ends it there.
    doubleTap();
    ASSERT_NO_FATAL_FAILURE(expectPersistentOn("left"));
    tap(kDown);
    ASSERT_TRUE(waitFor([&] { return overlayOn("lower"); })) << log();
    closeWindow("lower");
    ASSERT_TRUE(waitFor([&] { return !infoOf("lower") && overlayOn("left"); })) << log();
    tap(kEscape);
    ASSERT_NO_FATAL_FAILURE(expectFrontAndTyping("left"));
    // The start window closes: Escape has nothing to go back to, and the keyboard comes
    // back to whichever xterm the window manager puts in front.
    doubleTap();
    ASSERT_NO_FATAL_FAILURE(expectPersistentOn("left"));
    tap(kRight);
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    closeWindow("left");
    ASSERT_TRUE(waitFor([&] { return !infoOf("left"); })) << log();
    ASSERT_TRUE(overlayOn("right")) << log();
    tap(kEscape);
    ASSERT_TRUE(waitFor([&] { return !overlay() && activeTitle() == "right"; }))
        << "active: " << activeTitle() << "\n"
        << log();
    EXPECT_TRUE(typingReaches("right")) << "the keyboard was not given back\n" << log();
}

TEST_P(X11PersistentSelectionTest, AMouseButtonAndTheScreenSaverEndItAsEscapeDoes) {
    ASSERT_NO_FATAL_FAILURE(typingDesktop());
    auto typedLines = [&] {
        const std::string text = readFile(folder_ / "right.typed");
        std::size_t lines = 0;
        for (std::size_t at = text.find("abc\n"); at != std::string::npos;
             at = text.find("abc\n", at + 1))
            ++lines;
        return lines;
    };
    for (const std::string how : {"mouse button", "screen saver"}) {
        SCOPED_TRACE(how);
        doubleTap();
        ASSERT_NO_FATAL_FAILURE(expectPersistentOn("right"));
        tap(kRight);
        ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
        if (how == "mouse button") {
            // A click into the window the selection started from.
            const std::optional<Rect> frame = frameOf("right");
            ASSERT_TRUE(frame);
            xcb_test_fake_input(x_->get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x_->root(),
                                static_cast<std::int16_t>(frame->x + frame->width / 2),
                                static_cast<std::int16_t>(frame->y + frame->height / 2), 0);
            for (const std::uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
                xcb_test_fake_input(x_->get(), type, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
                x_->flush();
                std::this_thread::sleep_for(kKeyGap);
            }
        } else {
            Process saver({"xset", "s", "activate"}, folder_ / "xset.log");
            ASSERT_EQ(saver.join(), 0) << readFile(folder_ / "xset.log");
        }
        ASSERT_TRUE(waitFor([&] { return !overlay() && activeTitle() == "right"; }))
            << "active: " << activeTitle() << "\n"
            << log();
        EXPECT_NE(readFile(folder_ / "agent.log").find("persistent selection ends: " + how),
                  std::string::npos)
            << log();
        // The keyboard is given back.
        const std::size_t before = typedLines();
        for (std::uint8_t k : {kA, kB, kC, kReturn}) tap(k);
        EXPECT_TRUE(waitFor([&] { return typedLines() == before + 1; })) << log();
    }
}

TEST_P(X11PersistentSelectionTest, TheAgentEndedMidSelectionLeavesTheKeyboardFree) {
    ASSERT_NO_FATAL_FAILURE(typingDesktop());
    doubleTap();
    ASSERT_NO_FATAL_FAILURE(expectPersistentOn("right"));
    const pid_t agent = agentOnBus();
    ASSERT_NE(agent, 0);
    ASSERT_EQ(::kill(agent, SIGTERM), 0);
    ASSERT_TRUE(waitFor([&] { return agentOnBus() == 0 && !overlay(); })) << log();
    EXPECT_TRUE(typingReaches("right")) << log();
}

TEST_P(X11PersistentSelectionTest, AMinuteWithoutAKeyEndsItAsEscapeDoes) {
    if (std::string(GetParam().name) != "openbox") GTEST_SKIP() << "waits a minute: once is enough";
    ASSERT_NO_FATAL_FAILURE(typingDesktop());
    doubleTap();
    ASSERT_NO_FATAL_FAILURE(expectPersistentOn("right"));
    tap(kRight);
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    std::this_thread::sleep_for(std::chrono::seconds(58));
    ASSERT_TRUE(overlayOn("left")) << "ended before the minute\n" << log();
    ASSERT_NO_FATAL_FAILURE(expectFrontAndTyping("right"));
}

/// Under a window manager that leaves Ctrl+Alt with the arrows free, a held selection
/// grabs the command keys alone: other Ctrl+Alt chords reach the application in front.
using X11RefusedKeyboardTest = X11PersistentSelectionTest;

TEST_P(X11RefusedKeyboardTest, AKeyboardHeldElsewhereAtTheDoubleTapLeavesLaterChordsToTheApps) {
    ASSERT_NO_FATAL_FAILURE(typingDesktop());
    // Another client (a menu that is open, a drag) holds the keyboard while the second
    // tap is made: the persistent selection cannot take it and ends as a release does.
    auto grab = [&](bool take) {
        if (!take) {
            xcb_ungrab_keyboard(x_->get(), XCB_CURRENT_TIME);
            x_->flush();
            return true;
        }
        XcbReply<xcb_grab_keyboard_reply_t> reply(
            xcb_grab_keyboard_reply(x_->get(),
                                    xcb_grab_keyboard(x_->get(), 1, x_->root(), XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr));
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    };
    bool grabbed = false;
    doubleTap([&](int tap) {
        if (tap == 1) grabbed = grab(true);
    });
    ASSERT_TRUE(grabbed);
    ASSERT_TRUE(waitFor([&] {
        return readFile(folder_ / "agent.log").find("no persistent selection") != std::string::npos;
    })) << log();
    grab(false);
    ASSERT_TRUE(waitFor([&] { return !overlay() && activeTitle() == "right"; })) << log();
    // The client lets go. A later held selection takes the command keys alone: Ctrl+Alt+B
    // reaches the xterm in front, which writes it out at Return.
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    tap(kB);
    release();
    tap(kReturn);
    EXPECT_TRUE(
        waitForFile(folder_ / "right.typed",
                    [](const std::string& text) { return text.size() > 1 && text.back() == '\n'; }))
        << "Ctrl+Alt+B did not reach the xterm: \"" << readFile(folder_ / "right.typed") << "\"\n"
        << log();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11RefusedKeyboardTest,
                         ::testing::Values(kWindowManagers[1]),
                         [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11PersistentSelectionTest,
                         ::testing::Values(kWindowManagers[0], kWindowManagers[2]),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kivrel::test
