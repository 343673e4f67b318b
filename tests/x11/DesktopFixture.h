// A real X desktop for the integration tests: Xvfb, a D-Bus session, a window manager
// in its default configuration (or the demo one), client windows, the installed agent,
// and keys typed through XTEST with a person's gaps. Every program the fixture starts
// runs on a display, bus and home of its own, and is ended with the test.
//
// Waits block on the event that answers them: X events on the root window (windows
// mapped, moved, restacked; the active window), file changes (inotify) for logs, and
// the agent's bus name (gdbus wait). The time-outs are generous; no wait polls.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "../common/FileWaits.h"
#include "../common/Process.h"
#include "linux/FilePreferences.h"
#include "model/SelectionMoves.h"
#include "model/TBXWindowArray.h"
#include "x11/X11Screens.h"
#include "x11/X11WindowList.h"
#include "x11/XcbConnection.h"

namespace kivrel::test {

namespace fs = std::filesystem;

// X keycodes of the keys the tests type.
constexpr std::uint8_t kControl = 37, kAlt = 64, kShift = 50, kRight = 114, kLeft = 113, kUp = 111,
                       kDown = 116, kSlash = 61, kEscape = 9, kReturn = 36, kA = 38;

/// How long a person takes between pressing a key and letting go, or between keys.
constexpr auto kKeyGap = std::chrono::milliseconds(300);

struct WindowManager {
    const char* name;
    /// "{config}" is the demo configuration, "{i3}" i3's default configuration less the
    /// first-start wizard (which would take the keyboard), "{i3floating}" the same with
    /// every window floating.
    std::vector<std::string> command;
    /// Binds Ctrl+Alt with the arrow keys itself.
    bool ownsChords;
    /// Gives windows the focus without stacking them in front (tiling).
    bool focusWithoutRaise = false;
};

// The window managers in their default configurations; openbox also in the demo
// configuration, which leaves Ctrl+Alt with the arrows free. i3, tiled as it starts and
// with floating windows, runs the tests that do not place windows themselves.
inline const WindowManager kWindowManagers[] = {
    {"openbox", {"openbox"}, true},
    {"openbox_without_chords", {"openbox", "--config-file", "{config}"}, false},
    {"icewm", {"icewm"}, true},
    {"fluxbox", {"fluxbox"}, true},
    {"xfwm4", {"xfwm4", "--compositor=off"}, true},
};

inline const WindowManager kI3[] = {
    {"i3_tiled", {"{i3}"}, false, true},
    {"i3_floating", {"{i3floating}"}, false, false},
};

inline void PrintTo(const WindowManager& wm, std::ostream* out) {
    *out << wm.name;
}

class DesktopFixture : public ::testing::TestWithParam<WindowManager> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kivrel-x11-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        for (const char* sub : {"home", "config", "data", "state", "runtime"})
            fs::create_directories(folder_ / sub);
        fs::permissions(folder_ / "runtime", fs::perms::owner_all);
        ::setenv("HOME", (folder_ / "home").c_str(), 1);
        // The test's desktop is X11, even when the tests run inside a Wayland session.
        for (const char* variable :
             {"WAYLAND_DISPLAY", "SWAYSOCK", "XDG_SESSION_TYPE", "KIVREL_BACKEND"})
            ::unsetenv(variable);
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);

        ASSERT_NO_FATAL_FAILURE(startDisplay());
        ASSERT_NO_FATAL_FAILURE(startBus());
        ASSERT_NO_FATAL_FAILURE(startWindowManager());
        installAgent();
    }

    void TearDown() override {
        agent_.stop();
        clients_.clear();
        if (watcher_) xcb_disconnect(watcher_);
        watcher_ = nullptr;
        x_.reset();
        wm_.stop();
        bus_.stop();
        xvfb_.stop();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // --- waiting -------------------------------------------------------------------

    /// Waits until the condition holds, looking again after every X event on the root
    /// window (a window mapped, moved or restacked, a root property changed).
    bool waitFor(const std::function<bool()>& condition, double seconds = 10) {
        return waitWatching(
            condition, xcb_get_file_descriptor(watcher_),
            [this] {
                while (xcb_generic_event_t* e = xcb_poll_for_event(watcher_)) std::free(e);
            },
            seconds);
    }

    // --- the desktop ---------------------------------------------------------------

    void startDisplay() {
        const fs::path displayFile = folder_ / "display";
        // Xvfb writes the display number it chose to the inherited descriptor.
        int fd = ::open(displayFile.c_str(), O_RDWR | O_CREAT, 0600);
        xvfb_ = Process({"Xvfb", "-displayfd", std::to_string(fd), "-screen", "0", screenGeometry_,
                         listensOnTcp_ ? "-listen" : "-nolisten", "tcp"},
                        folder_ / "xvfb.log");
        ASSERT_TRUE(waitForFile(displayFile, [](const std::string& t) {
            return t.find('\n') != std::string::npos;
        })) << readFile(folder_ / "xvfb.log");
        ::close(fd);
        const std::string number = readFile(displayFile);
        ::setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
        std::string error;
        x_ = XcbConnection::open(error);
        ASSERT_TRUE(x_) << error;
        windows_ = std::make_unique<X11WindowList>(*x_);
        screens_ = std::make_unique<X11Screens>(*x_);
        watcher_ = xcb_connect(nullptr, nullptr);
        const std::uint32_t mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(watcher_, x_->root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(watcher_);
    }

    void startBus() {
        const fs::path addressFile = folder_ / "bus";
        bus_ = Process({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, addressFile);
        ASSERT_TRUE(waitForFile(
            addressFile, [](const std::string& t) { return t.find('\n') != std::string::npos; }));
        std::string address = readFile(addressFile);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.substr(0, address.find('\n')).c_str(), 1);
    }

    void startWindowManager() {
        std::vector<std::string> command = GetParam().command;
        for (std::string& arg : command)
            if (arg == "{config}") arg = KIVREL_DEMO_OPENBOX_CONFIG;
        if (command.front() == "{i3}" || command.front() == "{i3floating}") {
            const fs::path config = folder_ / "i3-config";
            std::ofstream out(config);
            std::istringstream defaults(readFile("/etc/i3/config"));
            for (std::string line; std::getline(defaults, line);)
                if (line.find("exec i3-config-wizard") == std::string::npos) out << line << "\n";
            if (command.front() == "{i3floating}")
                out << "for_window [class=\".*\"] floating enable\n";
            command = {"i3", "-c", config.string()};
        }
        wm_ = Process(command, folder_ / "wm.log");
        ASSERT_TRUE(waitFor([&] { return x_->hasEwmhWindowManager(); }))
            << readFile(folder_ / "wm.log");
        // A window manager names itself before it manages windows; a window mapped in
        // between would stay unmanaged. Wait until a probe window gets managed.
        bool managed = false;
        for (int attempt = 0; attempt < 10 && !managed; ++attempt) {
            Process probe({KIVREL_TEST_CLIENT, "probe", "0", "0", "50", "50",
                           (folder_ / "probe.keys").string()});
            managed = waitFor([&] { return infoOf("probe").has_value(); }, 1);
        }
        ASSERT_TRUE(managed) << "the window manager does not manage windows: "
                             << readFile(folder_ / "wm.log");
        ASSERT_TRUE(waitFor([&] { return !infoOf("probe").has_value(); }));
    }

    /// The agent counts as installed only inside a pane bundle in a PreferencePanes folder;
    /// installed as `cmake --install` lays it out, with the pane's launcher beside it.
    void installAgent() {
        panePath_ = folder_ / "PreferencePanes/Kivrel.prefPane";
        agentBundle_ = panePath_ / "Contents/Resources/KivrelAgent.app";
        fs::create_directories(agentBundle_ / "Contents/MacOS");
        agentPath_ = agentBundle_ / "Contents/MacOS/KivrelAgent";
        fs::copy_file(KIVREL_AGENT_BINARY, agentPath_);
        fs::copy_file(KIVREL_AGENT_INFO_PLIST, agentBundle_ / "Contents/Info.plist");
        fs::copy_file(KIVREL_PANE_INFO_PLIST, panePath_ / "Contents/Info.plist");
        fs::copy_file(KIVREL_LAUNCHER_BINARY, panePath_ / "Contents/Resources/launcher");
    }

    void setSetting(const std::string& key, const Value& value) {
        FilePreferences settings;
        settings.setValue(key, value, "org.kivrel.Kivrel");
        ASSERT_TRUE(settings.synchronize("org.kivrel.Kivrel"));
    }

    /// Starts the installed agent; the tutorial it shows at a first start only when asked.
    void startAgent(bool firstStart = false) {
        // Diagnostic lines in the agent's log, for when a test fails.
        ASSERT_NO_FATAL_FAILURE(setSetting("Debug", Value::boolean(true)));
        if (!firstStart) {
            ASSERT_NO_FATAL_FAILURE(setSetting("tutorialWasClosed", Value::boolean(true)));
        }
        ::setenv("KIVREL_LOG_STDERR", "1", 1);
        agent_ = Process({agentPath_}, folder_ / "agent.log");
        // The agent takes its bus name once it listens to the keyboard.
        Process wait({"gdbus", "wait", "--session", "--timeout", "20", "org.kivrel.KivrelAgent"});
        ASSERT_EQ(wait.join(), 0) << "the agent did not come up: " << log();
    }

    /// Starts a client, waits until the window manager shows it and brings it in front,
    /// as a pager would, so that the stacking order is known.
    void addProgram(const std::string& title, std::vector<std::string> command) {
        clients_[title] = Process(command, folder_ / (title + ".out"));
        ASSERT_TRUE(waitFor([&] { return frameOf(title).has_value(); }))
            << "client " << title << " did not come up (" << readFile(folder_ / (title + ".out"))
            << "); the windows are:\n"
            << describeWindows() << "window manager: " << readFile(folder_ / "wm.log");
        ASSERT_NO_FATAL_FAILURE(bringToFront(title));
    }

    /// Our own test client: exactly this frame, and a log of the keys it receives.
    void addClient(const std::string& title, int x, int y, int w, int h) {
        addProgram(title,
                   {KIVREL_TEST_CLIENT, title, std::to_string(x), std::to_string(y),
                    std::to_string(w), std::to_string(h), (folder_ / (title + ".keys")).string()});
    }
    /// An xterm of that many columns and rows at a place.
    void addXterm(const std::string& title, int columns, int rows, int x, int y) {
        addProgram(title, {"xterm", "-T", title, "-geometry",
                           std::to_string(columns) + "x" + std::to_string(rows) + "+" +
                               std::to_string(x) + "+" + std::to_string(y),
                           "-e", "sleep", "600"});
    }

    /// Asks the window manager to close the window, as its close button does.
    void closeWindow(const std::string& title) {
        xcb_ewmh_request_close_window(x_->ewmh(), x_->screenNumber(), infoOf(title)->number,
                                      XCB_CURRENT_TIME, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        x_->flush();
    }

    void bringToFront(const std::string& title) {
        xcb_ewmh_request_change_active_window(x_->ewmh(), x_->screenNumber(), infoOf(title)->number,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                              XCB_NONE);
        x_->flush();
        ASSERT_TRUE(waitFor([&] {
            return activeTitle() == title &&
                   (GetParam().focusWithoutRaise || frontTitle() == title);
        })) << "client "
            << title << " is not in front: active " << activeTitle() << ", front " << frontTitle();
    }

    std::string describeWindows() {
        std::ostringstream out;
        for (const auto& e : windows_->allWindows())
            out << "  " << e.info.number << " \"" << e.info.title.value_or("(none)") << "\" pid "
                << e.info.ownerPID << " on screen " << e.info.onScreen << " layer " << e.info.layer
                << " " << e.info.bounds << "\n";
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

    std::string titleOf(xcb_window_t window) {
        for (const auto& e : windows_->allWindows())
            if (e.info.number == window) return e.info.title.value_or("");
        return {};
    }

    /// The window the window manager calls active.
    std::string activeTitle() {
        xcb_window_t active = XCB_NONE;
        if (!xcb_ewmh_get_active_window_reply(
                x_->ewmh(), xcb_ewmh_get_active_window(x_->ewmh(), x_->screenNumber()), &active,
                nullptr))
            return {};
        return titleOf(active);
    }
    /// The frontmost managed window as the X server stacks it.
    std::string frontTitle() {
        auto list = windows_->copyWindowInfo(21, 0);
        return list && !list->empty() ? list->front().title.value_or("") : std::string();
    }

    /// The overlay on screen: a mapped window that bypasses the window manager, named
    /// "Kivrel overlay"; its frame, or nothing when it is not shown.
    std::optional<Rect> overlay() {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(x_->get(), xcb_query_tree(x_->get(), x_->root()), nullptr));
        if (!tree) return std::nullopt;
        xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            XcbReply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(
                x_->get(), xcb_get_window_attributes(x_->get(), children[i]), nullptr));
            if (!a || !a->override_redirect || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            xcb_ewmh_get_utf8_strings_reply_t name;
            std::string title;
            if (xcb_ewmh_get_wm_name_reply(
                    x_->ewmh(), xcb_ewmh_get_wm_name(x_->ewmh(), children[i]), &name, nullptr)) {
                title.assign(name.strings, name.strings_len);
                xcb_ewmh_get_utf8_strings_reply_wipe(&name);
            }
            if (title != "Kivrel overlay") continue;
            XcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(
                x_->get(), xcb_get_geometry(x_->get(), children[i]), nullptr));
            if (g)
                return Rect{static_cast<float>(g->x), static_cast<float>(g->y),
                            static_cast<float>(g->width), static_cast<float>(g->height)};
        }
        return std::nullopt;
    }

    bool overlayOn(const std::string& title) {
        auto o = overlay();
        auto f = frameOf(title);
        return o && f && *o == *f;
    }

    // --- reading the screen --------------------------------------------------------

    /// The whole screen as the X server shows it, one 0xRRGGBB value a pixel.
    struct Screenshot {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        std::uint32_t at(int x, int y) const {
            return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)] &
                   0xFFFFFF;
        }
    };
    Screenshot screenshot() {
        Screenshot shot;
        shot.width = x_->screen()->width_in_pixels;
        shot.height = x_->screen()->height_in_pixels;
        shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
        // In bands, to stay under the request size limit.
        for (int top = 0; top < shot.height; top += 256) {
            const int rows = std::min(256, shot.height - top);
            XcbReply<xcb_get_image_reply_t> image(
                xcb_get_image_reply(x_->get(),
                                    xcb_get_image(x_->get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x_->root(),
                                                  0, static_cast<std::int16_t>(top),
                                                  static_cast<std::uint16_t>(shot.width),
                                                  static_cast<std::uint16_t>(rows), 0xFFFFFFFF),
                                    nullptr));
            if (!image) return {};
            std::memcpy(shot.pixels.data() + static_cast<std::size_t>(top) * shot.width,
                        xcb_get_image_data(image.get()),
                        static_cast<std::size_t>(rows) * shot.width * 4);
        }
        return shot;
    }
    /// The smallest rectangle (top-left origin) that holds every pixel of the colour the
    /// predicate accepts and, with a `before`, that was another colour there; nothing when
    /// no pixel does.
    static std::optional<Rect> boundsOf(const Screenshot& shot,
                                        const std::function<bool(int r, int g, int b)>& wanted,
                                        const Screenshot* before = nullptr) {
        int left = shot.width, top = shot.height, right = -1, bottom = -1;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const std::uint32_t p = shot.at(x, y);
                if (before && before->at(x, y) == p) continue;
                if (!wanted(static_cast<int>(p >> 16), static_cast<int>((p >> 8) & 0xFF),
                            static_cast<int>(p & 0xFF)))
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        if (right < 0) return std::nullopt;
        return Rect{static_cast<float>(left), static_cast<float>(top),
                    static_cast<float>(right - left + 1), static_cast<float>(bottom - top + 1)};
    }
    /// The overlay's outline on screen, in its default colour (a dark steel blue, about
    /// 31, 90, 128, or half that where a one-pixel line falls between two rows), and the
    /// panel (dark grey); drawn without a compositing manager, where the overlay holds only
    /// these.
    static bool outlineColour(int r, int g, int b) {
        return b >= 55 && r < 60 && b - r >= 40 && b - g >= 15;
    }
    static bool panelColour(int r, int g, int b) { return r == g && g == b && r >= 34 && r <= 42; }

    /// A selection drawn where it belongs, read from the screen: the outline (the pixels
    /// that took its colour since `before`) lies on the window's frame, and the panel, as
    /// large as `ratio` device pixels a point make it, lies centred across the frame and
    /// where the placement rule puts it down the frame.
    void expectSelectionDrawnOn(const std::string& title, float ratio, const Screenshot& before) {
        const Rect frame = *frameOf(title);
        std::optional<Rect> outline, panel;
        // The overlay is mapped before it is painted: wait for the picture.
        const bool drawn = waitFor(
            [&] {
                const Screenshot shot = screenshot();
                outline = boundsOf(shot, outlineColour, &before);
                panel = boundsOf(shot, panelColour, &before);
                return outline && panel && std::abs(outline->x - frame.x) <= 1 &&
                       std::abs(outline->y - frame.y) <= 1;
            },
            5);
        std::ostringstream seen;
        seen << "window " << title << " " << frame << ", outline " << (outline ? *outline : Rect{})
             << ", panel " << (panel ? *panel : Rect{}) << "\n"
             << log();
        ASSERT_TRUE(drawn) << seen.str();
        EXPECT_NEAR(outline->x, frame.x, 1) << seen.str();
        EXPECT_NEAR(outline->y, frame.y, 1) << seen.str();
        EXPECT_NEAR(outline->width, frame.width, 1) << seen.str();
        EXPECT_NEAR(outline->height, frame.height, 1) << seen.str();
        EXPECT_NEAR(panel->x + panel->width / 2, frame.x + frame.width / 2, 2) << seen.str();
        // Down the height: in the middle of a window under four panels tall, else at two
        // thirds from the bottom.
        const float down = frame.height < 4 * panel->height ? frame.height / 2 : frame.height / 3;
        EXPECT_NEAR(panel->y + panel->height / 2, frame.y + down, 2) << seen.str();
        // 76 points tall: the icon and its margins.
        EXPECT_GE(panel->height, 74 * ratio) << seen.str();
        EXPECT_LT(panel->height, 80 * ratio) << seen.str();
    }

    /// Runs xrandr once for each list of arguments (monitors defined with --setmonitor);
    /// the window manager keeps the server up between the calls (a server with no clients
    /// resets and forgets its monitors).
    void xrandr(const std::vector<std::vector<std::string>>& calls) {
        for (const auto& arguments : calls) {
            std::vector<std::string> call{"xrandr"};
            call.insert(call.end(), arguments.begin(), arguments.end());
            Process run(call, folder_ / "xrandr.log");
            ASSERT_EQ(run.join(), 0) << readFile(folder_ / "xrandr.log");
        }
    }

    // --- typing --------------------------------------------------------------------

    /// One key event, then the pause a person leaves before the next.
    void key(std::uint8_t keycode, bool down) {
        xcb_test_fake_input(x_->get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        x_->flush();
        std::this_thread::sleep_for(kKeyGap);
    }
    /// A key pressed and let go 0.3 s later.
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
    /// The tutorial's three exercises on its windows: right and let go (the second
    /// window comes forward), left twice and let go, under twice and let go; ends when
    /// the completion view is up.
    void doTheTutorialsExercises() {
        const std::string first = "Kivrel Tutorial", second = "Kivrel Tutorial: left and up";
        activate();
        ASSERT_TRUE(waitFor([&] { return overlayOn(first); })) << log();
        tap(kRight);
        release();
        ASSERT_TRUE(waitFor([&] { return activeTitle() == second && !overlay(); })) << log();
        activate();
        ASSERT_TRUE(waitFor([&] { return overlayOn(second); })) << log();
        tap(kLeft);
        tap(kLeft);
        release();
        ASSERT_TRUE(waitFor([&] { return !overlay(); })) << log();
        activate();
        ASSERT_TRUE(waitFor([&] { return overlay().has_value(); })) << log();
        tap(kSlash);
        tap(kSlash);
        release();
        ASSERT_TRUE(waitFor([&] { return infoOf("Snap Away").has_value(); })) << log();
    }

    // --- what the rules choose -----------------------------------------------------

    /// The window a fresh selection moves to with one command (0 up, 1 right, 2 down,
    /// 3 left, 4 under), found by the navigation rules on the desktop as the X server
    /// stacks it now, with the settings the agent reads.
    std::string expectedAfter(std::size_t command) {
        FilePreferences settings;
        TBXWindowArray model(WindowServices{*windows_, *screens_, settings});
        model.setAllowedWindowTypes(21);
        model.getWindows();
        std::uint32_t start = model.startWindowID();
        if (start == 0) start = model.topWindowID();
        SelectionMoves moves;
        std::uint32_t target = moves.targetFor(command, start, model);
        return model.NameForWindowWithID(target == 0 ? start : target);
    }

    /// Three windows: "left" and "lower" overlap, "right" stands alone and is in front.
    void standardDesktop() {
        ASSERT_NO_FATAL_FAILURE(addClient("left", 60, 80, 500, 300));
        ASSERT_NO_FATAL_FAILURE(addClient("lower", 300, 260, 500, 300));
        ASSERT_NO_FATAL_FAILURE(addClient("right", 900, 100, 400, 300));
        ASSERT_NO_FATAL_FAILURE(expectFramePlaced("left", 60, 80, 500, 300));
        ASSERT_NO_FATAL_FAILURE(expectFramePlaced("lower", 300, 260, 500, 300));
        ASSERT_NO_FATAL_FAILURE(expectFramePlaced("right", 900, 100, 400, 300));
        ASSERT_NO_FATAL_FAILURE(startAgent());
    }

    /// The frame the window list gives is where the test placed the window: the window
    /// manager puts the frame's corner at the place asked for and draws its title bar and
    /// borders around the client's size, a few pixels a side and a title bar's height.
    void expectFramePlaced(const std::string& title, int x, int y, int width, int height) {
        // Some window managers (fluxbox) put the frame at the screen's corner first and
        // move it where the client asked a moment later: the place is waited for.
        waitFor(
            [&] {
                const std::optional<Rect> f = frameOf(title);
                return f && f->x == x && f->y == y;
            },
            5);
        const std::optional<Rect> frame = frameOf(title);
        ASSERT_TRUE(frame) << title << " is not in the window list:\n" << describeWindows();
        std::ostringstream seen;
        seen << title << " " << *frame << "\n" << describeWindows();
        EXPECT_EQ(frame->x, x) << seen.str();
        EXPECT_EQ(frame->y, y) << seen.str();
        EXPECT_GE(frame->width, width) << seen.str();
        EXPECT_LE(frame->width, width + 20) << seen.str();
        EXPECT_GE(frame->height, height + 10) << "no title bar: " << seen.str();
        EXPECT_LE(frame->height, height + 50) << seen.str();
    }

    /// The process that holds the agent's bus name; 0 when none does.
    pid_t agentOnBus() {
        const std::string out = (folder_ / "owner.out").string();
        ::unlink(out.c_str());
        Process call({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                      "--object-path", "/org/freedesktop/DBus", "--method",
                      "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.kivrel.KivrelAgent"},
                     out);
        if (call.join() != 0) return 0;
        const std::string text = readFile(out);  // "(uint32 1234,)"
        const auto digits = text.find_first_of("0123456789", text.find("uint32") + 6);
        return digits == std::string::npos ? 0 : std::stoi(text.substr(digits));
    }
    /// The display over TCP, as a client on another host reaches it.
    std::string tcpDisplay() { return "127.0.0.1" + std::string(std::getenv("DISPLAY")); }

    /// The agent's log with the overlay and the windows, for failure messages.
    std::string log() {
        std::ostringstream out;
        auto o = overlay();
        out << "overlay: ";
        if (o)
            out << *o;
        else
            out << "none";
        out << "\nwindows:\n" << describeWindows() << readFile(folder_ / "agent.log");
        return out.str();
    }
    /// The server times the agent's requests to activate a window carried, from its log.
    std::vector<std::uint32_t> activationTimes() {
        std::vector<std::uint32_t> times;
        std::istringstream lines(readFile(folder_ / "agent.log"));
        const std::string mark = "at server time ";
        for (std::string line; std::getline(lines, line);)
            if (auto at = line.find(mark); at != std::string::npos)
                times.push_back(
                    static_cast<std::uint32_t>(std::stoul(line.substr(at + mark.size()))));
        return times;
    }
    std::string keysOf(const std::string& title) { return readFile(folder_ / (title + ".keys")); }

    fs::path folder_;
    fs::path agentPath_;
    fs::path agentBundle_;
    fs::path panePath_;
    Process xvfb_, bus_, wm_, agent_;
    std::map<std::string, Process> clients_;
    std::unique_ptr<XcbConnection> x_;
    std::unique_ptr<X11WindowList> windows_;
    std::unique_ptr<X11Screens> screens_;
    xcb_connection_t* watcher_ = nullptr;
    /// The virtual screen's size and depth.
    std::string screenGeometry_ = "1440x900x24";
    /// Whether the display also takes clients over TCP (from this machine only, as the
    /// server's host list starts): the server knows no process of such a client.
    bool listensOnTcp_ = false;
};

}  // namespace kivrel::test
