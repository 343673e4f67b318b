// The agent on a real X server (Xvfb) under real window managers: real client
// windows, keys typed through XTEST with a person's gaps, and what the window manager
// and the screen say afterwards.
#include <pwd.h>

#include "DesktopFixture.h"

namespace kivrel::test {
namespace {

using X11DesktopTest = DesktopFixture;

TEST_P(X11DesktopTest, ActivatesOnlyOnExactlyTheModifiers) {
    standardDesktop();
    key(kControl, true);
    EXPECT_FALSE(waitFor([&] { return overlay().has_value(); }, 0.3));
    key(kAlt, true);
    EXPECT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    key(kShift, true);  // one more modifier ends the selection
    EXPECT_TRUE(waitFor([&] { return !overlay().has_value(); })) << log();
    key(kShift, false);
    release();
}

TEST_P(X11DesktopTest, ArrowsMoveTheSelectionAndReleasingRaisesIt) {
    standardDesktop();
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    tap(kRight);  // nothing further right: around to the leftmost
    EXPECT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    tap(kDown);  // down into the pile
    EXPECT_TRUE(waitFor([&] { return overlayOn("lower"); })) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "lower" && !overlay(); })) << log();
}

TEST_P(X11DesktopTest, UnderWalksThePile) {
    standardDesktop();
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    // "right" overlaps nothing: a pile of its own, which the under key keeps, where each
    // arrow leaves it (Down and Left for "lower", Up and Right for "left"). From "lower"
    // Right comes back to "right"; from "right" it goes around to "left".
    tap(kSlash);
    tap(kRight);
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    // "lower" lies on "left": under "left" is nothing, so the key goes round to the top
    // of the pile, then down again.
    tap(kSlash);
    ASSERT_TRUE(waitFor([&] { return overlayOn("lower"); })) << log();
    tap(kSlash);
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "left"; })) << log();
}

TEST_P(X11DesktopTest, EscapeReturnsToTheStartingWindow) {
    standardDesktop();
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    tap(kRight);
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    tap(kEscape);
    EXPECT_TRUE(waitFor([&] { return !overlay().has_value(); })) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "right" && frontTitle() == "right"; }))
        << log();
}

TEST_P(X11DesktopTest, AKeyThatIsNoCommandReachesTheFocusedWindow) {
    // Where the window manager owns a chord the agent holds the whole keyboard during a
    // selection, and other keys go nowhere until it ends.
    if (GetParam().ownsChords)
        GTEST_SKIP() << "the agent holds the whole keyboard under this window manager";
    standardDesktop();
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    tap(kA);
    EXPECT_TRUE(waitForFile(
        folder_ / "right.keys",
        [](const std::string& keys) { return keys.find("press 38") != std::string::npos; }))
        << "keys: " << keysOf("right") << "\n"
        << log();
    tap(kRight);
    EXPECT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    EXPECT_EQ(keysOf("right").find("press 114"), std::string::npos) << "the command key was taken";
    release();
}

TEST_P(X11DesktopTest, CommandKeysWorkWhenTheWindowManagerOwnsTheChord) {
    if (!GetParam().ownsChords)
        GTEST_SKIP() << "this window manager leaves Ctrl+Alt with the arrows free";
    standardDesktop();
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    tap(kRight);
    EXPECT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    EXPECT_NE(log().find("taking the keyboard"), std::string::npos) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "left"; })) << log();
}

TEST_P(X11DesktopTest, TheOverlayFollowsAMovedWindow) {
    standardDesktop();
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    auto info = infoOf("right");
    ASSERT_TRUE(info);
    const std::uint32_t position[] = {950, 150};
    xcb_configure_window(x_->get(), info->number, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         position);
    x_->flush();
    ASSERT_TRUE(waitFor([&] { return frameOf("right") != info->bounds; }));
    EXPECT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    release();
}

TEST_P(X11DesktopTest, AClosedWindowStartsTheSelectionAgain) {
    standardDesktop();
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    clients_.erase("right");
    EXPECT_TRUE(waitFor([&] { return overlayOn("lower") || overlayOn("left"); })) << log();
    release();
}

TEST_P(X11DesktopTest, HostileSettingsFilesDuringSelectionsBlockNothing) {
    standardDesktop();
    const fs::path settings = folder_ / "config/kivrel/org.kivrel.Kivrel.plist";
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    std::string nested = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>";
    for (int i = 0; i < 20000; ++i) nested += "<array>";
    for (int i = 0; i < 20000; ++i) nested += "</array>";
    nested += "</dict></plist>";
    // clang-format off
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a FIFO behind a link", [&] { fs::create_symlink(folder_ / "fifo", settings); }},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", settings); }},
        {"20,000 nested arrays", [&] { std::ofstream(settings) << nested; }},
    };
    // clang-format on
    std::string front = "right";
    for (const auto& [what, replace] : cases) {
        SCOPED_TRACE(what);
        activate();
        ASSERT_TRUE(waitFor([&] { return overlayOn(front); })) << log();
        std::error_code ignored;
        fs::remove(settings, ignored);
        replace();
        const std::string next = front == "right" ? "left" : "right";
        tap(front == "right" ? kRight : kLeft);  // the agent reads its settings at every move
        EXPECT_TRUE(waitFor([&] { return overlayOn(next); })) << log();
        release();
        ASSERT_TRUE(waitFor([&] { return !overlay() && activeTitle() == next; })) << log();
        front = next;
    }
    EXPECT_TRUE(agent_.running());
    int setAside = 0;
    for (const auto& entry : fs::directory_iterator(settings.parent_path()))
        if (entry.path().filename().string().rfind("org.kivrel.Kivrel.plist.unreadable-", 0) == 0)
            ++setAside;
    EXPECT_EQ(setAside, 3) << "each of the three was set aside";
    tap(kA);  // keys reach the focused window again
    EXPECT_TRUE(waitForFile(folder_ / (front + ".keys"), [](const std::string& keys) {
        return keys.find("press 38") != std::string::npos;
    })) << log();
}

TEST_P(X11DesktopTest, ASecondAgentWithoutABusAddressEndsAndStartsNoBus) {
    if (std::string(GetParam().name) != "openbox") GTEST_SKIP() << "one window manager is enough";
    standardDesktop();
    const std::string output = (folder_ / "second.log").string();
    Process second({"env", "-u", "DBUS_SESSION_BUS_ADDRESS", agentPath_.string()}, output);
    EXPECT_EQ(second.join(), 3) << readFile(output);
    EXPECT_NE(readFile(output).find("another Kivrel agent already runs"), std::string::npos)
        << readFile(output);
    // A bus started by X11 autolaunch names itself on the display.
    std::string machine = readFile("/etc/machine-id");
    if (machine.empty()) machine = readFile("/var/lib/dbus/machine-id");
    machine = machine.substr(0, machine.find('\n'));
    if (!machine.empty()) {
        const std::string selection = "_DBUS_SESSION_BUS_SELECTION_" +
                                      std::string(::getpwuid(::getuid())->pw_name) + "_" + machine;
        XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            x_->get(), xcb_get_selection_owner(x_->get(), x_->atom(selection.c_str())), nullptr));
        EXPECT_TRUE(owner && owner->owner == XCB_NONE) << "a bus was autolaunched";
    }
    // The first agent still works.
    activate();
    EXPECT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    release();
}

TEST(AgentStart, AnUnreachableDisplayIsToldAndEndsWithCodeTwo) {
    const std::string output = "/tmp/kivrel-unreachable-" + std::to_string(::getpid());
    Process agent(
        {"env", "DISPLAY=:9999", "DBUS_SESSION_BUS_ADDRESS=disabled:", KIVREL_AGENT_BINARY},
        output);
    EXPECT_EQ(agent.join(), 2);
    EXPECT_NE(readFile(output).find("cannot connect to the X display :9999"), std::string::npos)
        << readFile(output);
    ::unlink(output.c_str());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11DesktopTest, ::testing::ValuesIn(kWindowManagers),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kivrel::test
