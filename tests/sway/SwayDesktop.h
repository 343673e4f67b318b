#pragma once

// A headless sway desktop for tests: sway with one 1440x900 output drawn in memory,
// foot terminals as windows, keys from wtype (a virtual keyboard), screenshots from grim,
// a private session bus, and the agent installed in a pane bundle. Sway refuses to run
// as root: a root test runs it as the unprivileged user "kivrel-sway" (made by
// scripts/setup); everything else runs as the test's own user. Waits look again after
// each of sway's window events, or when a watched file is written.

#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "../common/FileWaits.h"
#include "../common/Process.h"
#include "linux/FilePreferences.h"
#include "linux/PpmImage.h"
#include "model/SelectionMoves.h"
#include "model/TBXWindowArray.h"
#include "sway/SwayIpc.h"
#include "sway/SwayWindowList.h"

namespace kivrel::test {

namespace fs = std::filesystem;

/// One screenshot of the whole layout: 0xRRGGBB a pixel, from grim's binary PPM. Grim
/// draws the layout at its outputs' greatest scale: `scale` pixels a logical pixel.
struct Picture {
    int width = 0, height = 0;
    double scale = 1;
    std::vector<std::uint32_t> pixels;

    /// A decoded picture's pixels without their alpha; an empty picture for none.
    static Picture of(const std::optional<ArgbImage>& image) {
        Picture p;
        if (!image) return p;
        p.width = image->width();
        p.height = image->height();
        for (std::uint32_t pixel : image->pixels()) p.pixels.push_back(pixel & 0xFFFFFF);
        return p;
    }

    /// A pixel; black outside the picture.
    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    /// The pixel at a point of sway's layout (logical pixels).
    std::uint32_t atLogical(double x, double y) const {
        return at(static_cast<int>(x * scale), static_cast<int>(y * scale));
    }
    bool holdsLogical(double x, double y) const {
        return x >= 0 && y >= 0 && x * scale < width && y * scale < height;
    }
    /// The overlay's tint: the selection colour (blue by default) laid over a window.
    bool tinted(int x, int y) const {
        const std::uint32_t p = atLogical(x, y);
        const int r = (p >> 16) & 0xFF, b = p & 0xFF;
        return b > r + 20;
    }
};

inline bool inside(const Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

class SwayDesktop : public ::testing::Test {
protected:
    static constexpr char kSwayUser[] = "kivrel-sway";

    void SetUp() override {
        std::string missing;
        if (::access("/usr/bin/sway", X_OK) != 0)
            missing = "sway is not installed";
        else if (::getuid() == 0 && !::getpwnam(kSwayUser))
            missing = "no user " + std::string(kSwayUser) + " to run sway as";
        if (!missing.empty()) {
            // scripts/setup installs sway and makes the user: on CI a missing one is a
            // broken set-up, not a desktop this machine lacks.
            if (onCi()) FAIL() << missing << " (scripts/setup provides it)";
            GTEST_SKIP() << missing << " (scripts/setup provides it)";
        }
        char pattern[] = "/tmp/kivrel-sway-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        fs::permissions(folder_,
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        for (const char* sub : {"home", "config", "data", "state", "runtime"})
            fs::create_directories(folder_ / sub);
        ::setenv("HOME", (folder_ / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
        for (const char* variable :
             {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "I3SOCK", "KIVREL_BACKEND"})
            ::unsetenv(variable);
        ASSERT_NO_FATAL_FAILURE(startBus());
        ASSERT_NO_FATAL_FAILURE(startSway());
        installAgent();
    }

    void TearDown() override {
        agent_.stop();
        clients_.clear();
        if (sway_.running()) {
            if (ipc_) ipc_->runCommand("exit");
            sway_.stop();
        }
        bus_.stop();
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(folder_, ignored);
    }

    /// Lines a test adds to sway's configuration (outputs, a bar).
    virtual std::string configuration() const { return {}; }
    /// Whether sway runs X11 programs (through XWayland, started at the first one).
    virtual bool xwayland() const { return false; }

    /// Whether the tests run on CI, which sets CI=true.
    static bool onCi() {
        const char* ci = std::getenv("CI");
        return ci && std::string(ci) == "true";
    }

    // --- the desktop ---------------------------------------------------------------

    void startBus() {
        const fs::path addressFile = folder_ / "bus";
        bus_ = Process({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, addressFile);
        ASSERT_TRUE(waitForFile(
            addressFile, [](const std::string& t) { return t.find('\n') != std::string::npos; }));
        const std::string address = readFile(addressFile);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.substr(0, address.find('\n')).c_str(), 1);
    }

    void startSway() {
        const fs::path runtime = folder_ / "runtime";
        const fs::path config = folder_ / "sway.conf";
        std::ofstream(config) << "output HEADLESS-1 resolution 1440x900\n"
                              << (xwayland() ? "xwayland enable\n" : "xwayland disable\n")
                              << "for_window [title=\"^float\"] floating enable\n"
                              << configuration();
        fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::others_read);
        ::setenv("WLR_BACKENDS", "headless", 1);
        ::setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
        ::setenv("WLR_RENDERER", "pixman", 1);
        if (::getuid() == 0) {
            // The runtime folder becomes the sway user's: sway makes its sockets there.
            const passwd* user = ::getpwnam(kSwayUser);
            ASSERT_EQ(::chown(runtime.c_str(), user->pw_uid, user->pw_gid), 0);
        }
        fs::permissions(runtime, fs::perms::owner_all);
        sway_ = Process(asSwayUser({"sway", "-c", config.string()}), folder_ / "sway.log");
        std::string socket;
        ASSERT_TRUE(
            waitForFile(runtime / "wayland-1.lock",
                        [&](const std::string&) {
                            for (const auto& entry : fs::directory_iterator(runtime))
                                if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0)
                                    socket = entry.path().string();
                            return !socket.empty() && fs::exists(runtime / "wayland-1");
                        }))
            << "sway did not start: " << readFile(folder_ / "sway.log");
        ::setenv("SWAYSOCK", socket.c_str(), 1);
        ::setenv("WAYLAND_DISPLAY", "wayland-1", 1);
        std::string error;
        // Sway listens once its socket is there; the first connection may come early.
        for (int attempt = 0; attempt < 50 && !ipc_; ++attempt) {
            ipc_ = SwayIpc::open(socket, error);
            if (!ipc_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(ipc_) << error;
        events_ = SwayIpc::open(socket, error);
        ASSERT_TRUE(events_ && events_->subscribe({"window", "binding"})) << error;
        windows_ = std::make_unique<SwayWindowList>(*ipc_, [this](const WindowInfo& w) {
            return agent_.pid() > 0 && w.ownerPID == agent_.pid();
        });
    }

    /// The command run as the user sway runs as: XWayland lets only that user's programs in.
    static std::vector<std::string> asSwayUser(std::vector<std::string> command) {
        if (::getuid() == 0)
            command.insert(command.begin(),
                           {"setpriv", "--reuid=" + std::string(kSwayUser),
                            "--regid=" + std::string(kSwayUser), "--clear-groups"});
        return command;
    }

    /// The agent counts as installed only inside a pane bundle in a PreferencePanes folder.
    void installAgent() {
        const fs::path pane = folder_ / "PreferencePanes/Kivrel.prefPane";
        const fs::path bundle = pane / "Contents/Resources/KivrelAgent.app";
        fs::create_directories(bundle / "Contents/MacOS");
        agentPath_ = bundle / "Contents/MacOS/KivrelAgent";
        fs::copy_file(KIVREL_AGENT_BINARY, agentPath_);
        fs::copy_file(KIVREL_AGENT_INFO_PLIST, bundle / "Contents/Info.plist");
        fs::copy_file(KIVREL_PANE_INFO_PLIST, pane / "Contents/Info.plist");
    }

    void startAgent(bool doubleTap = false) {
        FilePreferences settings;
        settings.setValue("Debug", Value::boolean(true), "org.kivrel.Kivrel");
        if (doubleTap)
            settings.setValue("doubleClickToActivate", Value::boolean(true), "org.kivrel.Kivrel");
        settings.setValue("tutorialWasClosed", Value::boolean(true), "org.kivrel.Kivrel");
        ASSERT_TRUE(settings.synchronize("org.kivrel.Kivrel"));
        ::setenv("KIVREL_LOG_STDERR", "1", 1);
        agent_ = Process({agentPath_}, folder_ / "agent.log");
        Process wait({"gdbus", "wait", "--session", "--timeout", "20", "org.kivrel.KivrelAgent"});
        ASSERT_EQ(wait.join(), 0) << "the agent did not come up: " << log();
    }

    std::string log() { return readFile(folder_ / "agent.log"); }

    /// Waits until the condition holds, looking again after each of sway's window and
    /// binding events.
    bool waitFor(const std::function<bool()>& condition, double seconds = 10) {
        return waitWatching(
            condition, events_->fd(),
            [this] {
                for (const SwayIpc::Message& m : events_->readEvents()) heard_.push_back(m);
            },
            seconds);
    }

    /// A foot terminal; titles starting with "float" float. `background` (RRGGBB) gives
    /// it a colour of its own.
    void addFoot(const std::string& title, const std::string& background = {}) {
        std::vector<std::string> command{"foot", "-T", title};
        if (!background.empty()) command.push_back("--override=colors.background=" + background);
        command.insert(command.end(), {"sh", "-c", "sleep 600"});
        clients_[title] = Process(command, folder_ / (title + ".out"));
        ASSERT_TRUE(waitFor([&] { return idOf(title) != 0; }))
            << "foot " << title << " did not come up: " << readFile(folder_ / (title + ".out"));
    }

    void placeFloating(const std::string& title, int x, int y, int width, int height) {
        ASSERT_TRUE(ipc_->runCommand("[title=\"^" + title + "$\"] resize set " +
                                     std::to_string(width) + " " + std::to_string(height) +
                                     ", move absolute position " + std::to_string(x) + " " +
                                     std::to_string(y)));
    }

    void focus(const std::string& title) {
        ASSERT_TRUE(ipc_->runCommand("[title=\"^" + title + "$\"] focus"));
        ASSERT_TRUE(waitFor([&] { return focusedTitle() == title; }));
    }

    std::vector<WindowInfo> windows() {
        return windows_->allWindows().value_or(std::vector<WindowInfo>{});
    }

    std::uint32_t idOf(const std::string& title) {
        for (const WindowInfo& w : windows())
            if (w.title == title) return w.number;
        return 0;
    }

    std::optional<WindowInfo> windowTitled(const std::string& title) {
        for (const WindowInfo& w : windows())
            if (w.title == title) return w;
        return std::nullopt;
    }

    std::string focusedTitle() {
        const std::vector<WindowInfo> all = windows();
        for (const WindowInfo& w : all)
            if (w.number == windows_->focusedWindow()) return w.title.value_or("");
        return "";
    }

    static std::string describe(const std::vector<WindowInfo>& all) {
        std::ostringstream out;
        for (const WindowInfo& w : all)
            out << "\n  " << w.number << " \"" << w.title.value_or("") << "\" " << w.bounds.x << ","
                << w.bounds.y << " " << w.bounds.width << "x" << w.bounds.height
                << (w.onScreen ? "" : " hidden");
        return out.str();
    }

    /// Whether a window of the agent's shows (the overlay is its only one here); of the
    /// agent with that process, by default the running one.
    bool agentWindowShows(pid_t agent = -1) {
        if (agent <= 0) agent = agent_.pid();
        if (agent <= 0) return false;
        SwayWindowList everything(*ipc_, nullptr);
        for (const WindowInfo& w : everything.allWindows().value_or(std::vector<WindowInfo>{}))
            if (w.ownerPID == agent) return true;
        return false;
    }

    /// Keys through a virtual keyboard of wtype's: its arguments as wtype takes them.
    /// The keyboard lives as long as wtype runs: when it goes, the modifiers it held
    /// count as let go, so a whole selection is one run of wtype.
    Process startKeys(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "wtype");
        return Process(arguments, folder_ / "wtype.out");
    }
    void keys(std::vector<std::string> arguments) {
        Process wtype = startKeys(std::move(arguments));
        ASSERT_EQ(wtype.join(), 0) << readFile(folder_ / "wtype.out");
    }

    /// One selection as a person makes it: Ctrl, then Alt 0.3 s later, each command key
    /// (with `gap` milliseconds before it, time for the test to look at the screen), then
    /// Alt let go and Ctrl 0.3 s later.
    Process selection(const std::vector<std::string>& commandKeys, int gap = 1200) {
        std::vector<std::string> a{"-M", "ctrl", "-s", "300", "-P", "Alt_L", "-M", "alt"};
        for (const std::string& key : commandKeys)
            a.insert(a.end(), {"-s", std::to_string(gap), "-k", key});
        a.insert(a.end(), {"-s", std::to_string(gap), "-m", "alt", "-p", "Alt_L", "-s", "300", "-m",
                           "ctrl"});
        return startKeys(a);
    }
    /// The double tap, as quick as a person taps (wtype's arguments).
    static std::vector<std::string> doubleTapKeys() {
        return {"-M", "ctrl",  "-P", "Alt_L", "-M", "alt", "-s", "150",   "-m", "alt",
                "-p", "Alt_L", "-m", "ctrl",  "-s", "100", "-M", "ctrl",  "-P", "Alt_L",
                "-M", "alt",   "-s", "150",   "-m", "alt", "-p", "Alt_L", "-m", "ctrl"};
    }
    /// The save panel with this title, a window of the agent's, has the focus.
    bool panelFocused(const std::string& title) {
        SwayWindowList everything(*ipc_, nullptr);
        for (const WindowInfo& w : everything.allWindows().value_or(std::vector<WindowInfo>{}))
            if (w.title == title && w.ownerPID == agent_.pid())
                return w.number == everything.focusedWindow();
        return false;
    }
    /// Waits for the save panel with this title, gives it the focus and answers it with
    /// Return (its proposed name, in the home folder).
    void answerPanel(const std::string& title) {
        ASSERT_TRUE(waitFor([&] {
            ipc_->runCommand("[title=\"^" + title + "$\"] focus");
            return panelFocused(title);
        })) << "no panel \""
            << title << "\" with the focus:"
            << describe(
                   SwayWindowList(*ipc_, nullptr).allWindows().value_or(std::vector<WindowInfo>{}))
            << "\n"
            << log();
        ASSERT_NO_FATAL_FAILURE(keys({"-k", "Return"}));
    }

    /// A command key with the modifiers held, pressed and let go.
    void tap(const std::string& key) {
        keys({"-M", "ctrl", "-M", "alt", "-s", "300", "-k", key, "-s", "300"});
    }

    /// How many lines of the agent's log are this line.
    std::size_t linesSaying(const std::string& what) {
        const std::string text = log(), line = what + "\n";
        std::size_t count = 0;
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    }

    /// Waits until the agent's log has one more of the line than `before`.
    void expectLogLine(const std::string& line, std::size_t before) {
        ASSERT_TRUE(waitForFile(folder_ / "agent.log",
                                [&](const std::string&) { return linesSaying(line) > before; }))
            << "the agent did not say \"" << line << "\": " << log();
    }

    /// The overlay drawn on the window: a screenshot shows the tint inside the window
    /// and not inside the others outside its frame.
    void expectOverlayOn(const std::string& title) {
        const Rect frame = windowTitled(title).value_or(WindowInfo{}).bounds;
        // Sway draws the overlay's first frame after it maps it.
        bool seen = false;
        for (int attempt = 0; attempt < 20 && !seen; ++attempt) {
            const Picture shot = screenshot();
            seen =
                shot.width > 0 && shot.tinted(samples_.at(title).first, samples_.at(title).second);
            // The windows outside the selected one are not tinted.
            for (const auto& [other, point] : samples_)
                if (other != title && seen && !inside(frame, point.first, point.second))
                    seen = !shot.tinted(point.first, point.second);
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(seen) << "the screenshot does not show the overlay on " << title
                          << " alone; see " << (folder_ / "shot.ppm");
    }

    Picture screenshot() {
        const fs::path file = folder_ / "shot.ppm";
        Process grim({"grim", "-t", "ppm", file.string()}, folder_ / "grim.out");
        if (grim.join() != 0) return {};
        Picture p = Picture::of(PpmImage::read(readFile(file)));
        if (p.width == 0) return p;
        float layoutWidth = 0;
        for (const SwayOutput& o : windows_->outputs())
            layoutWidth = std::max(layoutWidth, o.logical.x + o.logical.width);
        p.scale = layoutWidth > 0 ? p.width / layoutWidth : 1;
        return p;
    }

    /// The window the navigation rules select with these commands (0 up, 1 right, 2 down,
    /// 3 left, 4 under) from the focused window, on the window list sway gives now.
    std::string expectedAfter(const std::vector<std::size_t>& commands) {
        FilePreferences settings;
        TBXWindowArray model(WindowServices{*windows_, *windows_, settings});
        model.getWindows();
        std::uint32_t current = model.startWindowID();
        SelectionMoves moves;
        for (std::size_t command : commands)
            if (const std::uint32_t next = moves.targetFor(command, current, model)) current = next;
        return model.NameForWindowWithID(current);
    }

    fs::path folder_;
    fs::path agentPath_;
    Process bus_, sway_, agent_;
    std::map<std::string, Process> clients_;
    std::unique_ptr<SwayIpc> ipc_, events_;
    std::unique_ptr<SwayWindowList> windows_;
    std::vector<SwayIpc::Message> heard_;
    /// A point of each window that no other window's frame covers.
    std::map<std::string, std::pair<int, int>> samples_;
};

}  // namespace kivrel::test
