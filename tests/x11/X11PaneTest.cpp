// The settings host with Kivrel's pane on a real desktop, beside the installed agent on
// a private bus: the pane's switch stops and starts the agent, and a kivrel: address
// for a tab reaches the pane.
#include "DesktopFixture.h"

namespace kivrel::test {
namespace {

constexpr std::uint8_t kSpace = 65, kD = 40, kU = 30, kW = 25, kSuper = 133;

class X11PaneTest : public DesktopFixture {
protected:
    void TearDown() override {
        host_.stop();
        if (pid_t started = agentOnBus()) ::kill(started, SIGTERM);
        DesktopFixture::TearDown();
    }

    /// The pane's plug-in in the bundle, as `cmake --install` puts it.
    void installPane() {
        fs::create_directories(panePath_ / "Contents/MacOS");
        fs::copy_file(KIVREL_PANE_PLUGIN, panePath_ / "Contents/MacOS/Kivrel");
    }
    void startHost() {
        ::setenv("KIVREL_LOG_STDERR", "1", 1);
        host_ = Process({KIVREL_HOST_BINARY, panePath_.string()}, folder_ / "host.log");
        ASSERT_TRUE(waitFor([&] { return frameOf("Kivrel").has_value(); }))
            << "the host did not show the pane: " << hostLog();
    }
    std::string hostLog() { return readFile(folder_ / "host.log"); }
    bool hostSays(const std::string& line, std::size_t times = 1) {
        return waitForFile(folder_ / "host.log", [&](const std::string& text) {
            std::size_t n = 0;
            for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
                ++n;
            return n >= times;
        });
    }
    /// The process that owns the agent's bus name; 0 when none does.
    pid_t agentOnBus() {
        const fs::path out = folder_ / "owner.out";
        fs::remove(out);
        Process ask({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                     "--object-path", "/org/freedesktop/DBus", "--method",
                     "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.kivrel.KivrelAgent"},
                    out);
        if (ask.join() != 0) return 0;
        const std::string text = readFile(out);  // "(uint32 1234,)"
        const auto digits = text.find_first_of("0123456789");
        return digits == std::string::npos ? 0 : std::stoi(text.substr(digits));
    }
    /// The user switches the agent with the keyboard: the pane opens on its switch.
    void pressTheSwitch() {
        ASSERT_NO_FATAL_FAILURE(bringToFront("Kivrel"));
        tap(kSpace);
    }

    Process host_;
};

TEST_P(X11PaneTest, TheSwitchStopsAndStartsTheAgentAndATabAddressReachesThePane) {
    ASSERT_NO_FATAL_FAILURE(setSetting("firstLaunch", Value::date({800000000})));
    ASSERT_NO_FATAL_FAILURE(startAgent());
    const fs::path autostart = folder_ / "config/autostart/KivrelAgent.desktop";
    ASSERT_TRUE(fs::exists(autostart));
    installPane();
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_TRUE(hostSays("Kivrel prefPane: setAgentVisualsOn")) << hostLog();

    ASSERT_NO_FATAL_FAILURE(pressTheSwitch());
    ASSERT_TRUE(waitFor([&] { return !agent_.running(); }, 20)) << log() << hostLog();
    EXPECT_TRUE(hostSays("Kivrel prefPane: stopAgent")) << hostLog();
    EXPECT_TRUE(hostSays("Kivrel prefPane: setAgentVisualsOff")) << hostLog();
    EXPECT_FALSE(fs::exists(autostart));

    ASSERT_NO_FATAL_FAILURE(pressTheSwitch());
    EXPECT_TRUE(hostSays("Kivrel prefPane: startAgent")) << hostLog();
    Process wait({"gdbus", "wait", "--session", "--timeout", "20", "org.kivrel.KivrelAgent"});
    ASSERT_EQ(wait.join(), 0) << "the pane did not start the agent: " << hostLog();
    EXPECT_TRUE(hostSays("Kivrel prefPane: setAgentVisualsOn", 2)) << hostLog();
    EXPECT_TRUE(waitForFile(autostart, [](const std::string&) { return true; }));

    // The address goes to the agent, which asks the running host's pane for the tab.
    Process handOff({agentPath_.string(), "kivrel://displayPrefTab/keys"},
                    folder_ / "hand-off.log");
    ASSERT_EQ(handOff.join(), 0) << readFile(folder_ / "hand-off.log");
    EXPECT_TRUE(hostSays("Kivrel prefPane: switchToTab: 1")) << hostLog();
    EXPECT_TRUE(hostSays("Kivrel prefPane: tabView:didSelectTabVewItem 1")) << hostLog();
}

TEST_P(X11PaneTest, AKeyAndModifiersChosenInThePaneServeTheNextSelection) {
    ASSERT_NO_FATAL_FAILURE(setSetting("firstLaunch", Value::date({800000000})));
    ASSERT_NO_FATAL_FAILURE(standardDesktop());
    installPane();
    ASSERT_NO_FATAL_FAILURE(startHost());
    // The keys tab, through the agent; the first key field takes the keyboard.
    Process handOff({agentPath_.string(), "kivrel://displayPrefTab/keys"},
                    folder_ / "hand-off.log");
    ASSERT_EQ(handOff.join(), 0) << readFile(folder_ / "hand-off.log");
    ASSERT_TRUE(hostSays("Kivrel prefPane: tabView:didSelectTabVewItem 1")) << hostLog();
    ASSERT_NO_FATAL_FAILURE(bringToFront("Kivrel"));

    tap(kReturn);  // on to the field of the right key
    tap(kD);
    auto settled = [&](const char* key, const Value& value) {
        return waitFor(
            [&] {
                FilePreferences settings;
                return settings.copyValue(key, "org.kivrel.Kivrel") == std::optional<Value>(value);
            },
            10);
    };
    ASSERT_TRUE(settled("moveRightHotKey", Value::dictionary({{"keycode", Value::string("2")}})))
        << hostLog();
    // Super on, Alt off, with the checkboxes' access keys.
    key(kAlt, true);
    tap(kU);
    tap(kA);
    key(kAlt, false);
    ASSERT_TRUE(settled("modifierKeyMask", Value::integer(0x1100))) << hostLog();

    ASSERT_NO_FATAL_FAILURE(bringToFront("left"));
    const std::string expected = expectedAfter(1);
    key(kControl, true);
    key(kSuper, true);
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    tap(kD);
    EXPECT_TRUE(waitFor([&] { return overlayOn(expected); })) << log();
    key(kSuper, false);
    key(kControl, false);
    EXPECT_TRUE(waitFor([&] { return activeTitle() == expected && !overlay(); })) << log();
}

TEST_P(X11PaneTest, WrappingSwitchedOffInThePaneStopsTheAgentAtTheEdge) {
    ASSERT_NO_FATAL_FAILURE(setSetting("firstLaunch", Value::date({800000000})));
    ASSERT_NO_FATAL_FAILURE(standardDesktop());
    installPane();
    ASSERT_NO_FATAL_FAILURE(startHost());
    Process handOff({agentPath_.string(), "kivrel://displayPrefTab/appearance"},
                    folder_ / "hand-off.log");
    ASSERT_EQ(handOff.join(), 0) << readFile(folder_ / "hand-off.log");
    ASSERT_TRUE(hostSays("Kivrel prefPane: tabView:didSelectTabVewItem 2")) << hostLog();
    ASSERT_NO_FATAL_FAILURE(bringToFront("Kivrel"));
    key(kAlt, true);
    tap(kW);  // the horizontal wrap's access key
    key(kAlt, false);
    ASSERT_TRUE(waitFor([&] {
        FilePreferences settings;
        return settings.copyValue("EnableHorizontalWrap", "org.kivrel.Kivrel") ==
               std::optional<Value>(Value::boolean(false));
    })) << hostLog();
    host_.stop();  // its window would be the next one to the right
    ASSERT_TRUE(waitFor([&] { return !frameOf("Kivrel").has_value(); }));

    ASSERT_NO_FATAL_FAILURE(bringToFront("right"));
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("right"); })) << log();
    tap(kRight);  // the rightmost: with wrapping off it stays
    EXPECT_FALSE(waitFor([&] { return !overlayOn("right"); }, 1)) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "right" && !overlay(); })) << log();
}

INSTANTIATE_TEST_SUITE_P(Openbox, X11PaneTest, ::testing::Values(kWindowManagers[0]),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kivrel::test
