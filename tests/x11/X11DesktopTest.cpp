// The agent on a real X server (Xvfb) under real window managers: real client
// windows, keys typed through XTEST, and what the window manager and the screen say
// afterwards. Every program the tests start runs on a display, bus and home of its own.
#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "Process.h"
#include "platform/linux/FilePreferences.h"
#include "platform/x11/X11WindowList.h"
#include "platform/x11/XcbConnection.h"

namespace kivrel {
namespace {

namespace fs = std::filesystem;
using test::Process;

// X keycodes of the keys the tests type.
constexpr std::uint8_t kControl = 37, kAlt = 64, kShift = 50, kRight = 114, kDown = 116, kSlash = 61,
                       kEscape = 9, kA = 38;

/// Waits until the condition holds, looking every 20 ms; false after the time is up.
bool waitUntil(const std::function<bool()>& condition, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct WindowManager {
    const char* name;
    std::vector<std::string> command;  // "{config}" is the demo configuration
    /// Binds Ctrl+Alt with the arrow keys itself.
    bool ownsChords;
};

// Openbox and icewm bind Ctrl+Alt with the arrow keys themselves (the agent then takes
// the whole keyboard during a selection); the demo configuration of openbox does not.
const WindowManager kWindowManagers[] = {
    {"openbox", {"openbox"}, true},
    {"openbox_without_chords", {"openbox", "--config-file", "{config}"}, false},
    {"icewm", {"icewm"}, true},
};

class X11DesktopTest : public ::testing::TestWithParam<WindowManager> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kivrel-x11-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        for (const char* sub : {"home", "config", "runtime"}) fs::create_directories(folder_ / sub);
        fs::permissions(folder_ / "runtime", fs::perms::owner_all);
        ::setenv("HOME", (folder_ / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);

        startDisplay();
        startBus();
        startWindowManager();
        installAgent();
    }

    void TearDown() override {
        agent_.stop();
        clients_.clear();
        x_.reset();
        wm_.stop();
        bus_.stop();
        xvfb_.stop();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void startDisplay() {
        std::string displayFile = folder_ / "display";
        int fd = ::open(displayFile.c_str(), O_RDWR | O_CREAT, 0600);
        // Xvfb writes the display number it chose to the inherited descriptor.
        std::string fdArg = std::to_string(fd);
        xvfb_ = Process({"Xvfb", "-displayfd", fdArg, "-screen", "0", "1440x900x24", "-nolisten", "tcp"},
                        folder_ / "xvfb.log");
        ASSERT_TRUE(waitUntil([&] { return fs::file_size(displayFile) > 0; }, 10)) << readFile(folder_ / "xvfb.log");
        ::close(fd);
        std::string display = ":" + readFile(displayFile).substr(0, readFile(displayFile).find('\n'));
        ::setenv("DISPLAY", display.c_str(), 1);
        std::string error;
        ASSERT_TRUE(waitUntil([&] { return (x_ = XcbConnection::open(error)) != nullptr; })) << error;
        windows_ = std::make_unique<X11WindowList>(*x_);
    }

    void startBus() {
        std::string addressFile = folder_ / "bus";
        bus_ = Process({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, addressFile);
        ASSERT_TRUE(waitUntil([&] { return readFile(addressFile).find('\n') != std::string::npos; }));
        std::string address = readFile(addressFile);
        address = address.substr(0, address.find('\n'));
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }

    void startWindowManager() {
        std::vector<std::string> command = GetParam().command;
        for (std::string& arg : command)
            if (arg == "{config}") arg = KIVREL_DEMO_OPENBOX_CONFIG;
        wm_ = Process(command, folder_ / "wm.log");
        ASSERT_TRUE(waitUntil([&] { return x_->hasEwmhWindowManager(); }, 10)) << readFile(folder_ / "wm.log");
        // A window manager names itself before it manages windows; a window mapped in
        // between would stay unmanaged. Wait until a probe window gets managed.
        bool managed = false;
        for (int attempt = 0; attempt < 10 && !managed; ++attempt) {
            Process probe({KIVREL_TEST_CLIENT, "probe", "0", "0", "50", "50", (folder_ / "probe.keys").string()});
            managed = waitUntil([&] { return infoOf("probe").has_value(); }, 1);
        }
        ASSERT_TRUE(managed) << "the window manager does not manage windows: " << readFile(folder_ / "wm.log");
        ASSERT_TRUE(waitUntil([&] { return !infoOf("probe").has_value(); }));
    }

    /// The agent counts as installed only inside a pane bundle in a PreferencePanes folder.
    void installAgent() {
        fs::path macos = folder_ / "PreferencePanes/Kivrel.prefPane/Contents/Resources/KivrelAgent.app/Contents/MacOS";
        fs::create_directories(macos);
        agentPath_ = macos / "KivrelAgent";
        fs::copy_file(KIVREL_AGENT_BINARY, agentPath_);
    }

    void startAgent() {
        // Diagnostic lines in the agent's log, for when a test fails.
        FilePreferences settings;
        settings.setValue("Debug", Value::boolean(true), "org.kivrel.Kivrel");
        ASSERT_TRUE(settings.synchronize("org.kivrel.Kivrel"));
        ::setenv("KIVREL_LOG_STDERR", "1", 1);
        agent_ = Process({agentPath_}, folder_ / "agent.log");
        ASSERT_TRUE(waitUntil([&] { return busHasAgent(); }, 10)) << readFile(folder_ / "agent.log");
    }

    bool busHasAgent() {
        std::string command =
            "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
            "org.freedesktop.DBus.NameHasOwner string:org.kivrel.KivrelAgent 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return false;
        char buffer[256];
        std::string out;
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
        return out.find("boolean true") != std::string::npos;
    }

    /// Starts a client window at a place and waits until the window manager shows it.
    void addClient(const std::string& title, int x, int y, int w, int h) {
        std::string log = folder_ / (title + ".keys");
        clients_[title] = Process({KIVREL_TEST_CLIENT, title, std::to_string(x), std::to_string(y),
                                   std::to_string(w), std::to_string(h), log},
                                  folder_ / (title + ".out"));
        ASSERT_TRUE(waitUntil([&] { return frameOf(title).has_value(); }))
            << "client " << title << " did not come up (" << readFile(folder_ / (title + ".out"))
            << "); the windows are:\n" << describeWindows() << "window manager: " << readFile(folder_ / "wm.log");
        // Bring it in front, as a pager would, so that the stacking order is known.
        xcb_ewmh_request_change_active_window(x_->ewmh(), x_->screenNumber(), infoOf(title)->number,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_NONE);
        x_->flush();
        ASSERT_TRUE(waitUntil([&] { return activeTitle() == title; })) << "client " << title << " is not in front";
    }

    std::string describeWindows() {
        std::ostringstream out;
        for (const auto& e : windows_->allWindows())
            out << "  " << e.info.number << " \"" << e.info.title.value_or("(none)") << "\" on screen "
                << e.info.onScreen << " layer " << e.info.layer << " " << e.info.bounds << "\n";
        return out.str();
    }

    std::optional<WindowInfo> infoOf(const std::string& title) {
        auto list = windows_->copyWindowInfo(21, 0);
        for (const WindowInfo& w : list.value_or(std::vector<WindowInfo>{}))
            if (w.title == title) return w;
        return std::nullopt;
    }
    /// The frame of a window as the window manager draws it, top-left origin.
    std::optional<Rect> frameOf(const std::string& title) {
        auto info = infoOf(title);
        return info ? std::optional<Rect>(info->bounds) : std::nullopt;
    }

    std::string activeTitle() {
        xcb_window_t active = XCB_NONE;
        if (!xcb_ewmh_get_active_window_reply(x_->ewmh(), xcb_ewmh_get_active_window(x_->ewmh(), x_->screenNumber()),
                                              &active, nullptr))
            return {};
        for (const auto& e : windows_->allWindows())
            if (e.info.number == active) return e.info.title.value_or("");
        return {};
    }

    /// The overlay on screen: a mapped window that bypasses the window manager, named
    /// "Kivrel overlay"; its frame, or nothing when it is not shown.
    std::optional<Rect> overlay() {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x_->get(), xcb_query_tree(x_->get(), x_->root()), nullptr));
        if (!tree) return std::nullopt;
        xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            XcbReply<xcb_get_window_attributes_reply_t> a(
                xcb_get_window_attributes_reply(x_->get(), xcb_get_window_attributes(x_->get(), children[i]), nullptr));
            if (!a || !a->override_redirect || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            xcb_ewmh_get_utf8_strings_reply_t name;
            std::string title;
            if (xcb_ewmh_get_wm_name_reply(x_->ewmh(), xcb_ewmh_get_wm_name(x_->ewmh(), children[i]), &name, nullptr)) {
                title.assign(name.strings, name.strings_len);
                xcb_ewmh_get_utf8_strings_reply_wipe(&name);
            }
            if (title != "Kivrel overlay") continue;
            XcbReply<xcb_get_geometry_reply_t> g(
                xcb_get_geometry_reply(x_->get(), xcb_get_geometry(x_->get(), children[i]), nullptr));
            if (g) return Rect{static_cast<float>(g->x), static_cast<float>(g->y), static_cast<float>(g->width),
                               static_cast<float>(g->height)};
        }
        return std::nullopt;
    }

    bool overlayOn(const std::string& title) {
        auto o = overlay();
        auto f = frameOf(title);
        return o && f && *o == *f;
    }

    void key(std::uint8_t keycode, bool down) {
        xcb_test_fake_input(x_->get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0,
                            0, 0);
        XcbReply<xcb_get_input_focus_reply_t> sync(
            xcb_get_input_focus_reply(x_->get(), xcb_get_input_focus(x_->get()), nullptr));
    }
    void tap(std::uint8_t keycode) {
        key(keycode, true);
        key(keycode, false);
    }
    void activate() {
        key(kControl, true);
        key(kAlt, true);
    }
    void release() {
        key(kAlt, false);
        key(kControl, false);
    }

    /// Three windows: "left" and "lower" overlap, "right" stands alone and is in front.
    void standardDesktop() {
        addClient("left", 60, 80, 500, 300);
        addClient("lower", 300, 260, 500, 300);
        addClient("right", 900, 100, 400, 300);
        startAgent();
    }

    std::string log() { return readFile(folder_ / "agent.log"); }

    fs::path folder_;
    fs::path agentPath_;
    Process xvfb_, bus_, wm_, agent_;
    std::map<std::string, Process> clients_;
    std::unique_ptr<XcbConnection> x_;
    std::unique_ptr<X11WindowList> windows_;
};

TEST_P(X11DesktopTest, ActivatesOnlyOnExactlyTheModifiers) {
    standardDesktop();
    key(kControl, true);
    EXPECT_FALSE(waitUntil([&] { return overlay().has_value(); }, 0.3));
    key(kAlt, true);
    EXPECT_TRUE(waitUntil([&] { return overlayOn("right"); })) << log();
    key(kShift, true);  // one more modifier ends the selection
    EXPECT_TRUE(waitUntil([&] { return !overlay().has_value(); })) << log();
    key(kShift, false);
    release();
}

TEST_P(X11DesktopTest, ArrowsMoveTheSelectionAndReleasingRaisesIt) {
    standardDesktop();
    activate();
    ASSERT_TRUE(waitUntil([&] { return overlayOn("right"); })) << log();
    tap(kRight);  // nothing further right: around to the leftmost
    EXPECT_TRUE(waitUntil([&] { return overlayOn("left"); })) << log();
    tap(kDown);  // down into the pile
    EXPECT_TRUE(waitUntil([&] { return overlayOn("lower"); })) << log();
    release();
    EXPECT_TRUE(waitUntil([&] { return activeTitle() == "lower" && !overlay(); })) << log();
}

TEST_P(X11DesktopTest, UnderWalksThePile) {
    standardDesktop();
    activate();
    ASSERT_TRUE(waitUntil([&] { return overlayOn("right"); })) << log();
    tap(kRight);
    ASSERT_TRUE(waitUntil([&] { return overlayOn("left"); })) << log();
    tap(kSlash);  // "left" is in front of nothing: the next down the pile is "lower"... or the top again
    EXPECT_TRUE(waitUntil([&] { return overlayOn("lower"); })) << log();
    release();
    EXPECT_TRUE(waitUntil([&] { return activeTitle() == "lower"; })) << log();
}

TEST_P(X11DesktopTest, EscapeReturnsToTheStartingWindow) {
    standardDesktop();
    activate();
    ASSERT_TRUE(waitUntil([&] { return overlayOn("right"); })) << log();
    tap(kRight);
    ASSERT_TRUE(waitUntil([&] { return overlayOn("left"); })) << log();
    tap(kEscape);
    EXPECT_TRUE(waitUntil([&] { return !overlay().has_value(); })) << log();
    release();
    EXPECT_EQ(activeTitle(), "right");
}

TEST_P(X11DesktopTest, AKeyThatIsNoCommandReachesTheFocusedWindow) {
    // Where the window manager owns a chord the agent holds the whole keyboard during a
    // selection, and other keys go nowhere until it ends.
    if (GetParam().ownsChords) GTEST_SKIP() << "the agent holds the whole keyboard under this window manager";
    standardDesktop();
    activate();
    ASSERT_TRUE(waitUntil([&] { return overlayOn("right"); })) << log();
    tap(kA);
    EXPECT_TRUE(waitUntil([&] { return readFile(folder_ / "right.keys").find("press 38") != std::string::npos; }))
        << "keys: " << readFile(folder_ / "right.keys") << "\n" << log();
    tap(kRight);
    EXPECT_TRUE(waitUntil([&] { return overlayOn("left"); })) << log();
    EXPECT_EQ(readFile(folder_ / "right.keys").find("press 114"), std::string::npos) << "the command key was taken";
    release();
}

TEST_P(X11DesktopTest, CommandKeysWorkWhenTheWindowManagerOwnsTheChord) {
    if (!GetParam().ownsChords) GTEST_SKIP() << "this window manager leaves Ctrl+Alt with the arrows free";
    standardDesktop();
    activate();
    ASSERT_TRUE(waitUntil([&] { return overlayOn("right"); })) << log();
    tap(kRight);
    EXPECT_TRUE(waitUntil([&] { return overlayOn("left"); })) << log();
    EXPECT_NE(log().find("taking the keyboard"), std::string::npos) << log();
    release();
    EXPECT_TRUE(waitUntil([&] { return activeTitle() == "left"; })) << log();
}

TEST_P(X11DesktopTest, TheOverlayFollowsAMovedWindow) {
    standardDesktop();
    activate();
    ASSERT_TRUE(waitUntil([&] { return overlayOn("right"); })) << log();
    auto info = infoOf("right");
    ASSERT_TRUE(info);
    const std::uint32_t position[] = {950, 150};
    xcb_configure_window(x_->get(), info->number, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    x_->flush();
    ASSERT_TRUE(waitUntil([&] { return frameOf("right") != info->bounds; }));
    EXPECT_TRUE(waitUntil([&] { return overlayOn("right"); })) << log();
    release();
}

TEST_P(X11DesktopTest, AClosedWindowStartsTheSelectionAgain) {
    standardDesktop();
    activate();
    ASSERT_TRUE(waitUntil([&] { return overlayOn("right"); })) << log();
    clients_.erase("right");
    EXPECT_TRUE(waitUntil([&] { return overlayOn("lower") || overlayOn("left"); })) << log();
    release();
}

void PrintTo(const WindowManager& wm, std::ostream* out) { *out << wm.name; }

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11DesktopTest, ::testing::ValuesIn(kWindowManagers),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kivrel
