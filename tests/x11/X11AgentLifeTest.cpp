// The installed agent as a program of the session: its login item, its notices on the
// bus, how it ends, its replacement by a newer build, and kivrel: addresses.
#include <dirent.h>
#include <sys/syscall.h>

#include <regex>

#include "DesktopFixture.h"

namespace kivrel::test {
namespace {

constexpr std::uint8_t kReturnKey = 36;  // X keycode of Return (evdev 28)

class X11AgentLifeTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (HasFatalFailure()) return;
        monitorLog_ = folder_ / "bus.log";
        monitor_ = Process(
            {"dbus-monitor", "--session", "type='signal',interface='org.kivrel.Notifications'"},
            monitorLog_.string());
        ASSERT_TRUE(waitForFile(monitorLog_, [](const std::string& t) { return !t.empty(); }));
    }
    void TearDown() override {
        monitor_.stop();
        for (pid_t pid : started_) ::kill(pid, SIGTERM);
        DesktopFixture::TearDown();
    }

    /// Posts a notice as the pane does.
    void postAsPane(const std::string& name) {
        Process emit({"gdbus", "emit", "--session", "--object-path", "/org/kivrel/Notifications",
                      "--signal", "org.kivrel.Notifications.Notification", name,
                      "org.kivrel.Kivrel", "true", "@a{sv} {}"});
        ASSERT_EQ(emit.join(), 0);
    }
    bool busSaw(const std::string& text, double seconds = 10) {
        return waitForFile(
            monitorLog_, [&](const std::string& t) { return t.find(text) != std::string::npos; },
            seconds);
    }
    /// Whether the monitor saw a match of the pattern (ECMAScript), waiting for it.
    bool busMatched(const std::string& pattern, double seconds = 10) {
        const std::regex wanted(pattern);
        return waitForFile(
            monitorLog_, [&](const std::string& t) { return std::regex_search(t, wanted); },
            seconds);
    }
    /// The build number of this version: MAJOR * 10000 + MINOR * 100 + PATCH.
    static int buildNumber() {
        std::istringstream version(KIVREL_PROJECT_VERSION);
        int major = 0, minor = 0, patch = 0;
        char dot = 0;
        version >> major >> dot >> minor >> dot >> patch;
        return major * 10000 + minor * 100 + patch;
    }
    /// A selection of "right" with the capture key, both save panels answered with
    /// Return: a PNG of the screen showing the windows and the overlay, and a dump with
    /// the tiny window ignored and the selected one not.
    void captureDuringASelection() {
        constexpr std::uint8_t kS = 39;
        ASSERT_NO_FATAL_FAILURE(addClient("left", 60, 80, 500, 300));
        // Under 40 by 40 with openbox's frame (a title bar and borders) around it.
        ASSERT_NO_FATAL_FAILURE(addClient("tiny", 700, 500, 30, 10));
        ASSERT_NO_FATAL_FAILURE(addClient("right", 900, 100, 400, 300));
        ASSERT_NO_FATAL_FAILURE(startAgent());  // with "Debug" on
        // The screen as it was: the window manager's own frames and borders are in it too.
        const Screenshot before = screenshot();
        activate();
        ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
        const Rect selected = *overlay();
        tap(kS);
        ASSERT_TRUE(waitFor([&] { return infoOf("Save Kivrel Debugging Screenshot").has_value(); }))
            << log();
        release();  // the panels take the keyboard whatever is held
        ASSERT_NO_FATAL_FAILURE(bringToFront("Save Kivrel Debugging Screenshot"));
        tap(kReturn);  // the proposed name in the home folder
        ASSERT_TRUE(waitFor([&] {
            return infoOf("Save Kivrel Debugging Window Information").has_value();
        })) << log();
        ASSERT_NO_FATAL_FAILURE(bringToFront("Save Kivrel Debugging Window Information"));
        tap(kReturn);

        const fs::path png = folder_ / "home/Kivrel_screenshot.png";
        const fs::path dump = folder_ / "home/Kivrel_window_data.txt";
        ASSERT_TRUE(waitForFile(dump, [](const std::string& t) { return !t.empty(); })) << log();
        const std::string picture = readFile(png);
        ASSERT_GT(picture.size(), 24u);
        EXPECT_EQ(picture.substr(1, 3), "PNG");
        // The width and height in the PNG header: the screen's.
        auto be32 = [&](std::size_t at) {
            return (static_cast<unsigned char>(picture[at]) << 24) |
                   (static_cast<unsigned char>(picture[at + 1]) << 16) |
                   (static_cast<unsigned char>(picture[at + 2]) << 8) |
                   static_cast<unsigned char>(picture[at + 3]);
        };
        EXPECT_EQ(be32(16), static_cast<unsigned>(x_->screen()->width_in_pixels));
        EXPECT_EQ(be32(20), static_cast<unsigned>(x_->screen()->height_in_pixels));
        // A picture of the screen is the user's alone, whatever the umask.
        for (const fs::path& file : {png, dump})
            EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write)
                << file;
        // The windows are in it (our clients are white; a compositing manager draws them
        // off the root), and so is the overlay's outline: the pixels of its colour that
        // the screen did not show before the selection lie on the selected window's frame.
        const Screenshot shot = decoded(png);
        ASSERT_EQ(shot.pixels.size(), before.pixels.size()) << readFile(folder_ / "convert.log");
        const Rect left = *frameOf("left");
        EXPECT_EQ(shot.at(static_cast<int>(left.x + left.width / 2),
                          static_cast<int>(left.y + left.height / 2)),
                  0xFFFFFFu);
        const std::optional<Rect> outline = boundsOf(shot, outlineColour, &before);
        ASSERT_TRUE(outline) << "no outline in the picture; the selection was on " << selected;
        EXPECT_NEAR(outline->x, selected.x, 1) << *outline << " for " << selected;
        EXPECT_NEAR(outline->y, selected.y, 1) << *outline << " for " << selected;
        EXPECT_NEAR(outline->width, selected.width, 1) << *outline << " for " << selected;
        EXPECT_NEAR(outline->height, selected.height, 1) << *outline << " for " << selected;

        const std::string text = readFile(dump);
        auto entry = [&](const std::string& title) {
            const auto at = text.find("windowName = " + title + ";");
            if (at == std::string::npos) return std::string();
            return text.substr(text.rfind('{', at), text.find("\n    }", at) - text.rfind('{', at));
        };
        EXPECT_NE(entry("tiny").find("windowIsIgnored = Yes;"), std::string::npos) << text;
        EXPECT_NE(entry("right").find("windowIsIgnored = No;"), std::string::npos) << text;
        // The selection ended with the selected window in front.
        EXPECT_TRUE(waitFor([&] { return activeTitle() == "right" && !overlay(); })) << log();
    }

    /// A picture file's pixels as a screenshot holds them, decoded by ImageMagick to raw
    /// RGB; empty when unreadable.
    Screenshot decoded(const fs::path& file) {
        const fs::path raw = folder_ / "picture.rgb";
        Process decode({"convert", file.string(), "-depth", "8", "rgb:" + raw.string()},
                       folder_ / "convert.log");
        if (decode.join() != 0) return {};
        const std::string bytes = readFile(raw);
        Screenshot shot;
        shot.width = x_->screen()->width_in_pixels;
        shot.height = x_->screen()->height_in_pixels;
        if (bytes.size() != static_cast<std::size_t>(shot.width) * shot.height * 3) return {};
        shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
        for (std::size_t i = 0; i < shot.pixels.size(); ++i)
            shot.pixels[i] =
                static_cast<std::uint32_t>((static_cast<unsigned char>(bytes[3 * i]) << 16) |
                                           (static_cast<unsigned char>(bytes[3 * i + 1]) << 8) |
                                           static_cast<unsigned char>(bytes[3 * i + 2]));
        return shot;
    }

    /// Processes running the installed agent's program.
    int agentProcesses() {
        int count = 0;
        DIR* proc = ::opendir("/proc");
        while (dirent* e = ::readdir(proc)) {
            std::error_code error;
            const fs::path exe = fs::read_symlink(fs::path("/proc") / e->d_name / "exe", error);
            if (!error && exe == agentPath_) ++count;
        }
        ::closedir(proc);
        return count;
    }
    /// Waits for the agent's process to end, woken by its end (a pidfd).
    bool agentEnded(double seconds = 10) {
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, agent_.pid(), 0));
        if (fd < 0) return !agent_.running();
        pollfd ended{fd, POLLIN, 0};
        ::poll(&ended, 1, static_cast<int>(seconds * 1000));
        ::close(fd);
        return !agent_.running();
    }
    fs::path autostartEntry() { return folder_ / "config/autostart/KivrelAgent.desktop"; }
    std::optional<Value> setting(const std::string& key) {
        FilePreferences settings;
        settings.synchronize("org.kivrel.Kivrel");
        return settings.copyValue(key, "org.kivrel.Kivrel");
    }
    /// Hands an address to the agent as the desktop does, by starting the program.
    void open(const std::string& url) {
        Process handOff({agentPath_.string(), url}, (folder_ / "hand-off.log").string());
        ASSERT_EQ(handOff.join(), 0) << readFile(folder_ / "hand-off.log");
    }
    /// Waits for the agent's alert, then answers it with Return.
    void answerAlert() {
        ASSERT_TRUE(waitFor([&] { return infoOf("KivrelAgent").has_value(); }))
            << "no alert: " << log();
        ASSERT_NO_FATAL_FAILURE(bringToFront("KivrelAgent"));
        tap(kReturnKey);
        ASSERT_TRUE(waitFor([&] { return !infoOf("KivrelAgent").has_value(); }))
            << "the alert stays: " << log();
    }

    fs::path monitorLog_;
    Process monitor_;
    std::vector<pid_t> started_;
};

TEST_P(X11AgentLifeTest, WritesItsLoginItemAnnouncesItsBuildAndEndsWhenThePaneSaysSo) {
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ASSERT_TRUE(busSaw("Kivrel Agent Launched")) << readFile(monitorLog_);
    // Its build number, the whole value: { "TBXKVAgentVersion": 100 } for 0.1.0.
    EXPECT_TRUE(busMatched("string \"TBXKVAgentVersion\"\\s+variant\\s+int64 " +
                           std::to_string(buildNumber()) + "\n"))
        << readFile(monitorLog_);
    const std::string entry = readFile(autostartEntry());
    EXPECT_NE(entry.find("Exec=\"" + agentPath_.string() + "\""), std::string::npos) << entry;

    ASSERT_NO_FATAL_FAILURE(postAsPane("Kivrel Agent Should Terminate"));
    ASSERT_TRUE(agentEnded()) << log();
    EXPECT_TRUE(busSaw("Kivrel Agent Is Terminating")) << readFile(monitorLog_);
    EXPECT_FALSE(fs::exists(autostartEntry()));
}

TEST_P(X11AgentLifeTest, SigtermPostsTheNoticeAndKeepsTheLoginItem) {
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ASSERT_TRUE(busSaw("Kivrel Agent Launched"));
    ::kill(agent_.pid(), SIGTERM);
    ASSERT_TRUE(agentEnded()) << log();
    EXPECT_EQ(agent_.join(), 0);
    EXPECT_TRUE(busSaw("Kivrel Agent Is Terminating")) << readFile(monitorLog_);
    EXPECT_TRUE(fs::exists(autostartEntry()));
}

TEST_P(X11AgentLifeTest, TheEndOfTheXServerPostsTheNotice) {
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ASSERT_TRUE(busSaw("Kivrel Agent Launched"));
    xvfb_.stop();
    ASSERT_TRUE(agentEnded()) << log();
    EXPECT_TRUE(busSaw("Kivrel Agent Is Terminating")) << readFile(monitorLog_);
}

TEST_P(X11AgentLifeTest, ANewerBuildOnDiskReplacesTheRunningAgent) {
    ASSERT_NO_FATAL_FAILURE(startAgent());
    const pid_t first = agentOnBus();
    ASSERT_EQ(first, agent_.pid());
    // The pane was updated: the agent's Info.plist on disk names a later build.
    const fs::path info = agentBundle_ / "Contents/Info.plist";
    std::string plist = readFile(info);
    const std::string key = "<key>CFBundleVersion</key>\n\t<string>";
    const auto at = plist.find(key);
    ASSERT_NE(at, std::string::npos) << plist;
    const auto number = at + key.size();
    const auto end = plist.find("</string>", number);
    ASSERT_NE(end, std::string::npos) << plist;
    const int installed = std::stoi(plist.substr(number, end - number));
    plist.replace(number, end - number, std::to_string(installed + 1));
    std::ofstream(info) << plist;

    ASSERT_NO_FATAL_FAILURE(postAsPane("Kivrel PrefPane Launched"));
    ASSERT_TRUE(agentEnded()) << log();
    pid_t second = 0;
    ASSERT_TRUE(waitForFile(
        monitorLog_,
        [&](const std::string&) {
            second = agentOnBus();
            return second != 0 && second != first;
        },
        15))
        << readFile(monitorLog_) << log();
    started_.push_back(second);
    EXPECT_EQ(agentProcesses(), 1);
    EXPECT_TRUE(fs::exists(autostartEntry()));
}

TEST_P(X11AgentLifeTest, AddressesChangeSettingsWithAConfirmation) {
    ASSERT_NO_FATAL_FAILURE(startAgent());
    // Schemes are case-insensitive; the commands are not (below).
    ASSERT_NO_FATAL_FAILURE(open("Kivrel://no-beep"));
    ASSERT_NO_FATAL_FAILURE(answerAlert());
    EXPECT_EQ(setting("Beep"), Value::boolean(false));

    ASSERT_NO_FATAL_FAILURE(open("kivrel://hide-hud"));
    ASSERT_NO_FATAL_FAILURE(answerAlert());
    EXPECT_EQ(setting("hideHUD"), Value::boolean(true));

    // Letter case matters: the unknown-URL alert, and nothing else.
    const std::size_t noticesBefore = readFile(monitorLog_).size();
    ASSERT_NO_FATAL_FAILURE(open("kivrel://Tutorial"));
    ASSERT_NO_FATAL_FAILURE(answerAlert());
    EXPECT_EQ(readFile(monitorLog_).find("Kivrel Should Run Tutorial", noticesBefore),
              std::string::npos);
    EXPECT_EQ(setting("Beep"), Value::boolean(false));
    EXPECT_EQ(setting("hideHUD"), Value::boolean(true));
    EXPECT_TRUE(agent_.running());
    // The scheme is registered for the desktop.
    EXPECT_NE(readFile(folder_ / "config/mimeapps.list")
                  .find("x-scheme-handler/kivrel=org.kivrel.KivrelAgent.desktop"),
              std::string::npos);
}

TEST_P(X11AgentLifeTest, TheDebugCaptureSavesThePictureAndTheDumpWhereTheUserSays) {
    ASSERT_NO_FATAL_FAILURE(captureDuringASelection());
}

TEST_P(X11AgentLifeTest, TheCaptureTakesEveryMonitor) {
    // Two monitors side by side: the picture holds both, not the primary one alone.
    ASSERT_NO_FATAL_FAILURE(xrandr({{"--setmonitor", "west", "720/190x900/238+0+0", "screen"},
                                    {"--setmonitor", "east", "720/190x900/238+720+0", "none"}}));
    ASSERT_EQ(screens_->monitors().size(), 2u);
    ASSERT_NO_FATAL_FAILURE(captureDuringASelection());
}

TEST_P(X11AgentLifeTest, UnderACompositingManagerTheCaptureShowsTheComposedScreen) {
    // Windows are drawn off screen and composed onto the root by the manager.
    Process compositor({"xcompmgr"}, folder_ / "xcompmgr.log");
    ASSERT_TRUE(waitFor([&] { return x_->hasCompositingManager(); }))
        << readFile(folder_ / "xcompmgr.log");
    ASSERT_NO_FATAL_FAILURE(captureDuringASelection());
}

TEST_P(X11AgentLifeTest, AFirstStartTeachesTheKeysOnThreeWindows) {
    ASSERT_NO_FATAL_FAILURE(addClient("other", 60, 500, 400, 250));
    ASSERT_NO_FATAL_FAILURE(startAgent(/*firstStart=*/true));
    const std::string first = "Kivrel Tutorial", second = "Kivrel Tutorial: left and up",
                      third = "Kivrel Tutorial: piles";
    ASSERT_TRUE(waitFor([&] {
        return infoOf(first) && infoOf(second) && infoOf(third) && activeTitle() == first;
    })) << "active: "
        << activeTitle() << "\n"
        << log();
    EXPECT_EQ(infoOf(first)->ownerName, std::optional<std::string>("Kivrel"));
    EXPECT_EQ(infoOf(first)->layer, 3);

    // 1: right, let go. 2: left twice, let go. 3: under twice, let go.
    ASSERT_NO_FATAL_FAILURE(doTheTutorialsExercises());
    EXPECT_FALSE(infoOf("other") && activeTitle() == "other");

    // Closing a window (as its close button does) ends it and is remembered.
    ASSERT_TRUE(infoOf(third));
    closeWindow(third);
    ASSERT_TRUE(waitFor([&] { return !infoOf("Snap Away") && !infoOf(second); })) << log();
    EXPECT_TRUE(waitFor([&] { return setting("tutorialWasClosed") == Value::boolean(true); }))
        << log();
}

INSTANTIATE_TEST_SUITE_P(Openbox, X11AgentLifeTest, ::testing::Values(kWindowManagers[0]),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kivrel::test
