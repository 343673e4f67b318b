// The settings host with Kivrel's pane on a real desktop, beside the installed agent on
// a private bus: the pane's switch stops and starts the agent, and a kivrel: address
// for a tab reaches the pane.
#include <set>

#include "DesktopFixture.h"
#include "base/ColorArchive.h"

namespace kivrel::test {
namespace {

constexpr std::uint8_t kSpace = 65, kTab = 23, kD = 40, kU = 30, kW = 25, kSuper = 133;

/// The roles of what a listener can use, rather than only read.
const std::set<std::string> kControls = {"check box",     "push button", "slider",
                                         "combo box",     "text",        "radio button",
                                         "toggle button", "spin button"};

class X11PaneTest : public DesktopFixture {
protected:
    void TearDown() override {
        host_.stop();
        if (pid_t started = agentOnBus()) ::kill(started, SIGTERM);
        DesktopFixture::TearDown();
    }

    /// The pane's plug-in and help book in the bundle, as `cmake --install` puts them.
    void installPane() {
        fs::create_directories(panePath_ / "Contents/MacOS");
        fs::copy_file(KIVREL_PANE_PLUGIN, panePath_ / "Contents/MacOS/Kivrel");
        fs::create_directories(panePath_ / "Contents/Resources");
        fs::copy(KIVREL_HELP_BOOK, panePath_ / "Contents/Resources/Kivrel Help",
                 fs::copy_options::recursive);
    }
    void startHost() {
        ::setenv("KIVREL_LOG_STDERR", "1", 1);
        host_ = Process({KIVREL_HOST_BINARY, panePath_.string()}, folder_ / "host.log");
        ASSERT_TRUE(waitFor([&] { return frameOf("Kivrel").has_value(); }))
            << "the host did not show the pane: " << hostLog();
    }
    std::string hostLog() { return readFile(folder_ / "host.log"); }
    bool hostSays(const std::string& line, std::size_t times = 1) {
        return waitForFile(folder_ / "host.log",
                           [&](const std::string& text) { return count(text, line) >= times; });
    }
    /// The agent hands the address of a tab to the running host; the pane shows the tab
    /// and its window takes the keyboard.
    void showTab(const std::string& tab, int index) {
        Process handOff({agentPath_.string(), "kivrel://displayPrefTab/" + tab},
                        folder_ / "hand-off.log");
        ASSERT_EQ(handOff.join(), 0) << readFile(folder_ / "hand-off.log");
        ASSERT_TRUE(
            hostSays("Kivrel prefPane: tabView:didSelectTabVewItem " + std::to_string(index)))
            << hostLog();
        ASSERT_NO_FATAL_FAILURE(bringToFront("Kivrel"));
    }
    /// A control's access key: the letter typed while Alt is held.
    void accessKey(std::uint8_t letter) {
        key(kAlt, true);
        tap(letter);
        key(kAlt, false);
    }
    static std::optional<Value> stored(const char* key) {
        FilePreferences settings;
        return settings.copyValue(key, "org.kivrel.Kivrel");
    }
    /// Waits until the settings file holds the value.
    bool storedBecomes(const char* key, const Value& value) {
        return waitFor([&] { return stored(key) == std::optional<Value>(value); });
    }
    /// The user switches the agent with the keyboard: the pane opens on its switch.
    void pressTheSwitch() {
        ASSERT_NO_FATAL_FAILURE(bringToFront("Kivrel"));
        tap(kSpace);
    }

    /// Opens the colour panel with the colour well's access key and types a colour
    /// into the panel's HTML field.
    void pickColour(const std::string& hex) {
        constexpr std::uint8_t kC = 54, kH = 43;
        const std::map<char, std::uint8_t> digits = {
            {'0', 19}, {'1', 10}, {'2', 11}, {'3', 12}, {'4', 13}, {'5', 14}, {'6', 15}, {'7', 16},
            {'8', 17}, {'9', 18}, {'a', 38}, {'b', 56}, {'c', 54}, {'d', 40}, {'e', 26}, {'f', 41}};
        accessKey(kC);
        ASSERT_TRUE(waitFor([&] { return activeTitle() == "Overlay colour"; }))
            << "no colour panel: " << describeWindows() << hostLog();
        accessKey(kH);
        key(kControl, true);
        tap(kA);
        key(kControl, false);
        key(kShift, true);  // the field takes a colour only after its "#"
        tap(digits.at('3'));
        key(kShift, false);
        for (char c : hex) tap(digits.at(c));
        tap(kReturn);
        ASSERT_TRUE(waitFor([&] { return activeTitle() == "Kivrel"; })) << describeWindows();
    }

    /// Whether the overlay's outline, across its left edge halfway down, shows red: the
    /// outline is translucent, so without a compositor it is a dark red over black.
    bool outlineIsRed() {
        const std::optional<Rect> o = overlay();
        if (!o) return false;
        const auto x = static_cast<std::int16_t>(o->x);
        const auto y = static_cast<std::int16_t>(o->y + o->height / 2);
        constexpr std::uint16_t kWidth = 8;
        XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            x_->get(),
            xcb_get_image(x_->get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x_->root(), x, y, kWidth, 1, ~0u),
            nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < kWidth * 4) return false;
        const std::uint8_t* bgrx = xcb_get_image_data(image.get());
        for (int i = 0; i < kWidth; ++i, bgrx += 4)
            if (bgrx[2] >= 32 && bgrx[1] < 8 && bgrx[0] < 8) return true;
        return false;
    }

    /// Holds the right arrow that long during a selection; the moves the agent made.
    std::size_t holdRight(std::chrono::milliseconds held) {
        const std::size_t before = count(log(), "moveOverlayToWindow:");
        key(kRight, true);
        std::this_thread::sleep_for(held - kKeyGap);  // the server repeats it meanwhile
        key(kRight, false);
        waitFor([&] { return count(log(), "moveOverlayToWindow:") > before; });
        return count(log(), "moveOverlayToWindow:") - before;
    }

    static std::size_t count(const std::string& text, const std::string& line) {
        std::size_t n = 0;
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }

    /// Opens the pane on its appearance tab, gives each sort-order pop-up the keyboard with
    /// its access key and presses `key` there; waits until both orders are stored, then
    /// closes the pane.
    void chooseSortOrders(std::uint8_t key, const char* horizontal, const char* vertical) {
        installPane();
        ASSERT_NO_FATAL_FAILURE(startHost());
        ASSERT_NO_FATAL_FAILURE(showTab("appearance", 2));
        constexpr std::uint8_t kI = 31;
        for (std::uint8_t letter : {kI, kD}) {
            accessKey(letter);
            tap(key);
        }
        ASSERT_TRUE(storedBecomes("HorizontalSortOrder", Value::string(horizontal))) << hostLog();
        ASSERT_TRUE(storedBecomes("VerticalSortOrder", Value::string(vertical))) << hostLog();
        host_.stop();
        ASSERT_TRUE(waitFor([&] { return !frameOf("Kivrel").has_value(); }));
    }

    /// The agent and the host with the pane, both exposing their widgets on the session's
    /// accessibility bus.
    void startOnTheAccessibilityBus() {
        ASSERT_NO_FATAL_FAILURE(startAccessibilityBus());
        ASSERT_NO_FATAL_FAILURE(setSetting("firstLaunch", Value::date({800000000})));
        ASSERT_NO_FATAL_FAILURE(startAgent());
        installPane();
        ASSERT_NO_FATAL_FAILURE(startHost());
        ::unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    }

    /// The session's accessibility bus, as a desktop starts it; hosts started from now on
    /// expose their widgets on it.
    void startAccessibilityBus() {
        a11yBus_ = Process({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
                           folder_ / "a11y.log");
        Process wait({"gdbus", "wait", "--session", "--timeout", "20", "org.a11y.Bus"});
        ASSERT_EQ(wait.join(), 0) << readFile(folder_ / "a11y.log");
        ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    }

    /// A program's window as a listener hears it (see atspi_listing.py).
    std::string listen(const std::string& application, const std::string& under) {
        fs::remove(folder_ / "listing.txt");  // the reader's output is appended
        Process reader({KIVREL_ATSPI_LISTING, application, under}, folder_ / "listing.txt");
        EXPECT_EQ(reader.join(), 0) << readFile(folder_ / "listing.txt");
        return readFile(folder_ / "listing.txt");
    }
    /// A control a listener can use says what it is and what it is for; a pop-up is not
    /// named by its value.
    static void audit(const std::string& where, const std::string& heard,
                      int expectedControls = 1) {
        std::istringstream lines(heard);
        int controls = 0;
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> f;  // role, name, value, states
            std::istringstream fields(line);
            for (std::string part; std::getline(fields, part, '|');) {
                const auto first = part.find_first_not_of(' ');
                const auto last = part.find_last_not_of(' ');
                f.push_back(first == std::string::npos ? "" : part.substr(first, last - first + 1));
            }
            ASSERT_GE(f.size(), 3u) << where << ": " << line;
            if (!kControls.count(f[0])) continue;
            ++controls;
            EXPECT_FALSE(f[1].empty()) << where << ": a control without a name: " << line;
            if (f[0] == "combo box") {
                EXPECT_NE(f[1], f[2]) << where << ": " << line;
            }
        }
        EXPECT_GE(controls, expectedControls) << where << ":\n" << heard;
    }
    /// The control of a program that has the keyboard: "role | name", or empty.
    std::string focusedControl(const std::string& application) {
        fs::remove(folder_ / "focused.txt");
        Process focus({KIVREL_ATSPI_FOCUSED, application}, folder_ / "focused.txt");
        focus.join();
        std::string text = readFile(folder_ / "focused.txt");
        return text.substr(0, text.find('\n'));
    }
    /// Presses Tab until that control has the keyboard.
    void tabTo(const std::string& application, const std::string& control) {
        for (int i = 0; i < 30 && focusedControl(application) != control; ++i) tap(kTab);
        ASSERT_EQ(focusedControl(application), control);
    }
    /// The agent's alert on screen: read, audited, its keyboard tour checked, `before`
    /// done on it and then answered with Return.
    void readAlert(const char* what, std::initializer_list<const char*> lines,
                   const std::function<void()>& before = {}) {
        const std::string alert = listen("KivrelAgent", "");
        std::cout << "The " << what << ":\n" << alert;
        for (const char* line : lines) EXPECT_NE(alert.find(line), std::string::npos) << alert;
        audit(what, alert);
        ASSERT_NO_FATAL_FAILURE(bringToFront("KivrelAgent"));
        expectTabFollowsReadingOrder("KivrelAgent", alert);
        if (before) {
            ASSERT_NO_FATAL_FAILURE(before());
        }
        tap(kReturn);
        ASSERT_TRUE(waitFor([&] { return !infoOf("KivrelAgent").has_value(); })) << log();
    }

    /// Tab visits the controls of a listing in the order they are read, each once, and
    /// comes round; a group of radio buttons is one stop (the arrows move within it).
    /// Texts that take the keyboard (a page with links) may be stops as well.
    void expectTabFollowsReadingOrder(const std::string& application, const std::string& heard) {
        std::vector<std::string> readingOrder;
        std::istringstream lines(heard);
        for (std::string line; std::getline(lines, line);)
            if (line.find("focusable") != std::string::npos &&
                kControls.count(line.substr(0, line.find(" | "))))
                readingOrder.push_back(line.substr(0, line.find(" | ", line.find(" | ") + 3)));
        ASSERT_FALSE(readingOrder.empty()) << heard;
        const auto isRadio = [](const std::string& c) { return c.rfind("radio button", 0) == 0; };
        const bool hasRadios = std::any_of(readingOrder.begin(), readingOrder.end(), isRadio);
        std::erase_if(readingOrder, isRadio);
        std::vector<std::string> visited, elsewhere;
        bool radioGroupVisited = false;
        std::string now = focusedControl(application);
        for (std::size_t i = 0; i < 2 * readingOrder.size() + 4; ++i) {
            if (isRadio(now)) {
                radioGroupVisited = true;
            } else if (std::find(readingOrder.begin(), readingOrder.end(), now) !=
                       readingOrder.end()) {
                if (!visited.empty() && now == visited.front()) break;  // round once
                visited.push_back(now);
            } else {
                elsewhere.push_back(now);
            }
            tap(kTab);
            now = focusedControl(application);
        }
        EXPECT_EQ(radioGroupVisited, hasRadios);
        ASSERT_FALSE(visited.empty());
        auto first = std::find(readingOrder.begin(), readingOrder.end(), visited.front());
        std::rotate(readingOrder.begin(), first, readingOrder.end());
        std::string outside;
        for (const auto& stop : elsewhere) outside += "  " + stop + "\n";
        EXPECT_EQ(visited, readingOrder) << "focus also went to:\n" << outside;
        std::cout << "Tab also stopped at:\n" << outside;
    }

    Process host_, a11yBus_;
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
    // The restarted agent writes its login item again, starting itself.
    const std::string exec = "Exec=\"" + agentPath_.string() + "\"";
    EXPECT_TRUE(waitForFile(autostart, [&](const std::string& entry) {
        return entry.find(exec) != std::string::npos;
    })) << readFile(autostart);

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
    ASSERT_NO_FATAL_FAILURE(showTab("keys", 1));

    tap(kReturn);  // on to the field of the right key
    tap(kD);
    ASSERT_TRUE(
        storedBecomes("moveRightHotKey", Value::dictionary({{"keycode", Value::string("2")}})))
        << hostLog();
    // Super on, Alt off, with the checkboxes' access keys.
    key(kAlt, true);
    tap(kU);
    tap(kA);
    key(kAlt, false);
    ASSERT_TRUE(storedBecomes("modifierKeyMask", Value::integer(0x1100))) << hostLog();

    ASSERT_NO_FATAL_FAILURE(bringToFront("left"));
    const std::string expected = expectedAfter(1);
    ASSERT_NE(expected, "left");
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
    ASSERT_NO_FATAL_FAILURE(showTab("appearance", 2));
    accessKey(kW);  // the horizontal wrap's
    ASSERT_TRUE(storedBecomes("EnableHorizontalWrap", Value::boolean(false))) << hostLog();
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

TEST_P(X11PaneTest, EveryKeyFieldAndShiftServeTheNextSelections) {
    ASSERT_NO_FATAL_FAILURE(setSetting("firstLaunch", Value::date({800000000})));
    ASSERT_NO_FATAL_FAILURE(standardDesktop());
    installPane();
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_NO_FATAL_FAILURE(showTab("keys", 1));

    // The fields in their order, each typed and left with Return: X key code typed,
    // the setting, the virtual key code stored.
    constexpr std::uint8_t kI = 31, kL = 46, kK = 45, kJ = 44, kP = 33, kO = 32, kX = 53, kC = 54,
                           kQ = 24, kB = 56, kS = 39;
    // clang-format off
    const std::tuple<std::uint8_t, const char*, int> fields[] = {
        {kI, "moveUpHotKey", 34},     {kL, "moveRightHotKey", 37}, {kK, "moveDownHotKey", 40},
        {kJ, "moveLeftHotKey", 38},   {kU, "moveUnderHotKey", 32}, {kP, "openPrefPane", 35},
        {kO, "takeScreenshot", 31},   {kX, "closeWindow", 7},      {kC, "showPreview", 8},
        {kQ, "CancelSelection", 12},  {kB, "SnapToSelection", 11},
    };
    // clang-format on
    for (const auto& [typed, setting, code] : fields) {
        tap(typed);
        tap(kReturn);
        const Value assigned =
            Value::dictionary({{"keycode", Value::string(std::to_string(code))}});
        EXPECT_TRUE(storedBecomes(setting, assigned)) << setting << ": " << hostLog();
    }
    accessKey(kS);  // Shift joins Ctrl and Alt
    ASSERT_TRUE(storedBecomes("modifierKeyMask", Value::integer(0x1A00))) << hostLog();
    host_.stop();
    ASSERT_TRUE(waitFor([&] { return !frameOf("Kivrel").has_value(); }));

    auto hold = [&](bool down) {
        for (std::uint8_t modifier : {kControl, kAlt, kShift}) key(modifier, down);
    };
    // A move with the new right key, cancelled with the new cancel key.
    ASSERT_NO_FATAL_FAILURE(bringToFront("left"));
    const std::string toTheRight = expectedAfter(1), below = expectedAfter(2);
    ASSERT_NE(toTheRight, "left");
    ASSERT_NE(below, "left");
    hold(true);
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    tap(kL);
    EXPECT_TRUE(waitFor([&] { return overlayOn(toTheRight); })) << log();
    tap(kQ);
    EXPECT_TRUE(waitFor([&] { return !overlay(); })) << log();
    hold(false);
    EXPECT_EQ(activeTitle(), "left");
    // A move with the new down key, brought to the front with the new snap key.
    hold(true);
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    tap(kK);
    EXPECT_TRUE(waitFor([&] { return overlayOn(below); })) << log();
    tap(kB);
    EXPECT_TRUE(waitFor([&] { return activeTitle() == below && !overlay(); })) << log();
    hold(false);
}

TEST_P(X11PaneTest, SortOrdersChosenInThePaneDecideTheNeighbours) {
    // "wide" reaches further right than "narrow" but starts further left; "tall" starts
    // higher than "wide" but ends lower: left edges and right edges, top edges and bottom
    // edges choose different neighbours of "start".
    ASSERT_NO_FATAL_FAILURE(addClient("wide", 100, 300, 1000, 100));
    ASSERT_NO_FATAL_FAILURE(addClient("narrow", 400, 500, 300, 100));
    ASSERT_NO_FATAL_FAILURE(addClient("tall", 1150, 100, 260, 700));
    ASSERT_NO_FATAL_FAILURE(addClient("start", 40, 40, 200, 150));
    ASSERT_NO_FATAL_FAILURE(setSetting("firstLaunch", Value::date({800000000})));
    ASSERT_NO_FATAL_FAILURE(startAgent());
    // Where the default order (the first selected window's edges) goes.
    const std::string rightByDefault = expectedAfter(1), downByDefault = expectedAfter(2);

    // Left and right, up and down: the next item of each.
    ASSERT_NO_FATAL_FAILURE(chooseSortOrders(kDown, "LeftEdge", "TopEdge"));

    ASSERT_NO_FATAL_FAILURE(bringToFront("start"));
    const std::string right = expectedAfter(1), down = expectedAfter(2);
    ASSERT_NE(right, "start");
    ASSERT_NE(down, "start");
    ASSERT_NE(right, rightByDefault) << "the desktop does not tell the orders apart";
    ASSERT_NE(down, downByDefault) << "the desktop does not tell the orders apart";
    for (const auto& [arrow, expected] : {std::pair{kRight, right}, std::pair{kDown, down}}) {
        activate();
        ASSERT_TRUE(waitFor([&] { return overlayOn("start"); })) << log();
        tap(arrow);
        EXPECT_TRUE(waitFor([&] { return overlayOn(expected); })) << log();
        tap(kEscape);
        release();
        ASSERT_TRUE(waitFor([&] { return activeTitle() == "start" && !overlay(); })) << log();
    }
}

TEST_P(X11PaneTest, PositionsOnTheScreenChosenInThePaneWalkAGridOfXterms) {
    // Four xterms in a 2x2 grid; with the default order Right from the top-left one goes
    // down its column (the same right edge is the nearest).
    addXterm("top left", 80, 24, 20, 20);
    addXterm("top right", 80, 24, 720, 20);
    addXterm("bottom left", 80, 24, 20, 450);
    addXterm("bottom right", 80, 24, 720, 450);
    ASSERT_NO_FATAL_FAILURE(setSetting("firstLaunch", Value::date({800000000})));
    ASSERT_NO_FATAL_FAILURE(startAgent());

    // The last item of each: positions on the screen.
    constexpr std::uint8_t kEnd = 115;
    ASSERT_NO_FATAL_FAILURE(chooseSortOrders(kEnd, "Nearest", "Nearest"));

    ASSERT_NO_FATAL_FAILURE(bringToFront("top left"));
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("top left"); })) << log();
    for (const auto& [arrow, cell] :
         {std::pair{kRight, "top right"}, std::pair{kDown, "bottom right"},
          std::pair{kLeft, "bottom left"}, std::pair{kUp, "top left"}}) {
        tap(arrow);
        ASSERT_TRUE(waitFor([&] { return overlayOn(cell); })) << cell << "\n" << log();
    }
    tap(kRight);
    ASSERT_TRUE(waitFor([&] { return overlayOn("top right"); })) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "top right" && !overlay(); })) << log();
}

TEST_P(X11PaneTest, AssistiveTechnologyChangesSettingsAsAClickDoes) {
    ASSERT_NO_FATAL_FAILURE(startOnTheAccessibilityBus());
    // Opening the pane wrote its defaults, and nothing the user did not ask for.
    ASSERT_TRUE(storedBecomes("AnimateOverlay", Value::boolean(false))) << hostLog();
    const auto act = [&](const std::string& path, const std::string& action) {
        Process driver({KIVREL_ATSPI_ACTION, "System Preferences", path, action},
                       folder_ / "atspi.log");
        return driver.join() == 0;
    };
    ASSERT_TRUE(act("check box:Glide to the next window", "Toggle"))
        << readFile(folder_ / "atspi.log");
    EXPECT_TRUE(storedBecomes("AnimateOverlay", Value::boolean(true))) << hostLog();
    // An item chosen from a pop-up's accessible list.
    ASSERT_TRUE(
        act("combo box:Compare windows left and right by/list item:their left edges", "Toggle"))
        << readFile(folder_ / "atspi.log");
    EXPECT_TRUE(storedBecomes("HorizontalSortOrder", Value::string("LeftEdge"))) << hostLog();
    // The agent's switch: off stops the agent.
    ASSERT_NE(agentOnBus(), 0);
    ASSERT_TRUE(act("check box:Kivrel on", "Toggle")) << readFile(folder_ / "atspi.log");
    EXPECT_TRUE(waitFor([&] { return agentOnBus() == 0; }, 10)) << hostLog() << log();
}

TEST_P(X11PaneTest, AScreenReaderHearsEachControlOfTheAppearanceTab) {
    ASSERT_NO_FATAL_FAILURE(startOnTheAccessibilityBus());
    ASSERT_NO_FATAL_FAILURE(showTab("appearance", 2));
    Process reader({KIVREL_ATSPI_LISTING, "System Preferences", "filler:Appearance"},
                   folder_ / "listing.txt");
    ASSERT_EQ(reader.join(), 0) << readFile(folder_ / "listing.txt");
    const std::string heard = readFile(folder_ / "listing.txt");
    std::cout << "The appearance tab as a listener hears it (role | name | value | states):\n"
              << heard;
    // What each control must say: its kind, a name that is its label, its value.
    const char* expected[] = {
        "check box | Glide to the next window |  | not checked, focusable",
        "check box | Repeat held keys |  | checked, focusable",
        "slider | Delay before repeating | 0 (0.00 s) | focusable",
        "label | 0.00 s | Delay before repeating | ",
        "slider | Repeat rate | 100 (every 0.02 s) | focusable",
        "label | every 0.02 s | Repeat interval | ",
        "check box | Wrap around at the left and right edges |  | checked, focusable",
        "combo box | Compare windows left and right by | the first selected window | focusable",
        "combo box | Compare windows up and down by | the first selected window | focusable",
        "combo box | The action key cycles | down the pile | focusable",
        "push button | Overlay colour | #",  // the colour, then what the button does
    };
    for (const char* line : expected) EXPECT_NE(heard.find(line), std::string::npos) << line;
}

TEST_P(X11PaneTest, EveryControlOfThePaneHasAKindANameAValueAndATabStop) {
    ASSERT_NO_FATAL_FAILURE(startOnTheAccessibilityBus());
    struct Tab {
        const char* identifier;
        int index;
        const char* page;
    };
    const Tab tabs[] = {{"general", 0, "General"},
                        {"keys", 1, "Keys"},
                        {"appearance", 2, "Appearance"},
                        {"help", 3, "Help"}};
    for (const auto& [tab, index, page] : tabs) {
        if (index > 0) {  // it opens on the first
            ASSERT_NO_FATAL_FAILURE(showTab(tab, index));
        }
        const std::string heard = listen("System Preferences", std::string("*:") + page);
        std::cout << "The " << tab << " tab:\n" << heard;
        // The help tab is a page to read: its text is heard, not only its name.
        audit(tab, heard, index == 3 ? 0 : 1);
        if (index == 3) {
            EXPECT_NE(heard.find("| Help | Kivrel Help Kivrel switches between the windows"),
                      std::string::npos)
                << heard;
        }
        if (index == 0) {
            EXPECT_NE(heard.find("label | Kivrel Enabled | Kivrel's state"), std::string::npos)
                << heard;
            EXPECT_NE(heard.find("label | Version " KIVREL_PROJECT_VERSION), std::string::npos)
                << heard;
        }
        if (index == 1) {  // no key is held twice: no conflict mark is read
            EXPECT_EQ(heard.find("Assigned twice"), std::string::npos) << heard;
        }
        if (index != 3) {  // the help page is a single stop
            expectTabFollowsReadingOrder("System Preferences", heard);
        }
    }
}

TEST_P(X11PaneTest, AKeyAssignedTwiceIsReadAtBothFields) {
    ASSERT_NO_FATAL_FAILURE(
        setSetting("moveUpHotKey", Value::dictionary({{"keycode", Value::string("124")}})));
    ASSERT_NO_FATAL_FAILURE(startOnTheAccessibilityBus());
    // The pane says so as it opens and as the keys tab is shown, in alerts a listener
    // hears and answers.
    const auto answerAlert = [&](const char* information) {
        const std::string warning = "There are conflicts with the marked keys.";
        ASSERT_TRUE(waitFor([&] { return activeTitle() == "System Preferences"; })) << hostLog();
        const std::string alert = listen("System Preferences", "alert:" + warning);
        std::cout << alert;
        for (const char* line :
             {information, "check box | Do not show this message again", "push button | OK"})
            EXPECT_NE(alert.find(line), std::string::npos) << line << "\n" << alert;
        audit("conflict alert", alert);
        tap(kReturn);
        ASSERT_TRUE(waitFor([&] { return activeTitle() == "Kivrel"; })) << describeWindows();
    };
    ASSERT_NO_FATAL_FAILURE(answerAlert("label | Please change the marked HotKeys"));
    Process handOff({agentPath_.string(), "kivrel://displayPrefTab/keys"},
                    folder_ / "hand-off.log");
    ASSERT_EQ(handOff.join(), 0) << readFile(folder_ / "hand-off.log");
    ASSERT_TRUE(hostSays("Kivrel prefPane: tabView:didSelectTabVewItem 1")) << hostLog();
    ASSERT_NO_FATAL_FAILURE(answerAlert("label | The marked keys have multiple actions"));
    const std::string heard = listen("System Preferences", "*:Keys");
    std::cout << heard;
    for (const char* line :
         {"text | Key for Up | \u2192 | focusable", "text | Key for Right | \u2192 | focusable"})
        EXPECT_NE(heard.find(line), std::string::npos) << line << "\n" << heard;
    // The mark beside each of the two, and what the field says when Tab reaches it.
    EXPECT_EQ(count(heard, "label | Assigned twice |"), 2u) << heard;
    ASSERT_NO_FATAL_FAILURE(tabTo("System Preferences", "text | Key for Up"));
    fs::remove(folder_ / "described.txt");
    Process describe({KIVREL_ATSPI_FOCUSED, "System Preferences", "--description"},
                     folder_ / "described.txt");
    describe.join();
    EXPECT_NE(readFile(folder_ / "described.txt").find("Assigned twice"), std::string::npos)
        << readFile(folder_ / "described.txt");
}

TEST_P(X11PaneTest, TheAgentsAlertsAndTutorialAreReadAndUsedFromTheKeyboard) {
    ::setenv("KIVREL_REMINDER_AFTER", "2", 1);
    ASSERT_NO_FATAL_FAILURE(startOnTheAccessibilityBus());
    ::unsetenv("KIVREL_REMINDER_AFTER");
    // The reminder after a while without a selection: the user ticks "do not show again"
    // from the keyboard and answers.
    ASSERT_TRUE(waitFor([&] { return infoOf("KivrelAgent").has_value(); }, 20)) << log();
    ASSERT_NO_FATAL_FAILURE(readAlert(
        "reminder",
        {"label | Kivrel to Mission Control.", "label | Don't forget Kivrel makes it easy",
         "check box | Do not show this message again |  | not checked, focusable",
         "push button | Preferences"},
        [&] {
            ASSERT_NO_FATAL_FAILURE(
                tabTo("KivrelAgent", "check box | Do not show this message again"));
            tap(kSpace);
        }));
    EXPECT_TRUE(storedBecomes("suppressMissionControl", Value::boolean(true))) << log();

    // The alerts for an address.
    const auto handOff = [&](const std::string& url) {
        Process agent({agentPath_.string(), url}, folder_ / "hand-off.log");
        ASSERT_EQ(agent.join(), 0) << readFile(folder_ / "hand-off.log");
        ASSERT_TRUE(waitFor([&] { return infoOf("KivrelAgent").has_value(); })) << log();
    };
    ASSERT_NO_FATAL_FAILURE(handOff("kivrel://Tutorial"));
    ASSERT_NO_FATAL_FAILURE(
        readAlert("unknown-address alert",
                  {"label | Unknown URL", "label | That URL isn't recognized by Kivrel"}));
    ASSERT_NO_FATAL_FAILURE(handOff("kivrel://no-beep"));
    ASSERT_NO_FATAL_FAILURE(readAlert(
        "confirmation",
        {"label | Kivrel setting updated", "label | The Beep setting has been turned off"}));

    // The tutorial's windows: their texts are read, naming the keys in force, and each
    // can be used from the keyboard.
    Process tutorial({agentPath_.string(), "kivrel://tutorial"}, folder_ / "hand-off.log");
    ASSERT_EQ(tutorial.join(), 0) << readFile(folder_ / "hand-off.log");
    const std::string first = "Kivrel Tutorial", second = "Kivrel Tutorial: left and up";
    ASSERT_TRUE(waitFor([&] { return infoOf(first).has_value(); })) << log();
    const std::string windows = listen("KivrelAgent", "");
    std::cout << "The tutorial:\n" << windows;
    EXPECT_NE(windows.find("Hold \u2303\u2325 together. An outline appears on this window."),
              std::string::npos)
        << windows;
    EXPECT_NE(windows.find("press / to go to the window underneath"), std::string::npos) << windows;
    audit("tutorial", windows, 0);  // texts to read, nothing to use

    // The three exercises, then the completion view.
    ASSERT_NO_FATAL_FAILURE(doTheTutorialsExercises());
    const std::string done = listen("KivrelAgent", "*:Snap Away");
    std::cout << "The completion view:\n" << done;
    for (const char* line :
         {"label | Well done. Hold \u2303\u2325, point with the arrow keys",
          "check box | Hide the panel with the window's name |  | not checked",
          "push button | Send Feedback\u2026", "push button | Kivrel Preferences"})
        EXPECT_NE(done.find(line), std::string::npos) << line;
    audit("completion view", done);
    ASSERT_NO_FATAL_FAILURE(bringToFront("Snap Away"));
    expectTabFollowsReadingOrder("KivrelAgent", done);
    // Escape leaves the tutorial: its windows close and it counts as closed.
    tap(kEscape);
    EXPECT_TRUE(waitFor([&] { return !infoOf("Snap Away") && !infoOf(second); })) << log();
    EXPECT_TRUE(storedBecomes("tutorialWasClosed", Value::boolean(true))) << log();
}

TEST_P(X11PaneTest, KeyFieldsNameKeysByTheLiveKeyboardLayout) {
    constexpr std::uint8_t kUsY = 29, kUsZ = 52;  // swapped on a German keyboard
    auto useLayout = [&](const char* layout) {
        Process set({"setxkbmap", layout}, folder_ / "setxkbmap.log");
        ASSERT_EQ(set.join(), 0) << readFile(folder_ / "setxkbmap.log");
    };
    ASSERT_NO_FATAL_FAILURE(useLayout("de"));
    ASSERT_NO_FATAL_FAILURE(setSetting("firstLaunch", Value::date({800000000})));
    ASSERT_NO_FATAL_FAILURE(startAgent());
    installPane();
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_NO_FATAL_FAILURE(showTab("keys", 1));

    tap(kReturn);  // the right key's field
    tap(kUsY);
    EXPECT_TRUE(hostSays("Kivrel prefPane: key 1 is Z (16)")) << hostLog();
    // The layout changes while the pane is open: the next key is named by the new one.
    ASSERT_NO_FATAL_FAILURE(useLayout("us"));
    tap(kReturn);  // the down key's field
    tap(kUsZ);     // "Y" on a German keyboard
    EXPECT_TRUE(hostSays("Kivrel prefPane: key 2 is Z (6)")) << hostLog();
}

/// A control worked with the keyboard alone: its access key (held with Alt), the keys
/// that change it then, and the settings it writes. Sliders write without a notice, so
/// their values reach the settings file with the next control's.
struct ControlStep {
    const char* control;
    std::uint8_t accessKey;
    std::vector<std::uint8_t> keys;
    std::vector<std::pair<const char*, Value>> writes;
    bool notifies = true;
};

TEST_P(X11PaneTest, EveryControlOfTheAppearanceTabWritesItsSettingAndTheAgentFollows) {
    ASSERT_NO_FATAL_FAILURE(setSetting("firstLaunch", Value::date({800000000})));
    ASSERT_NO_FATAL_FAILURE(standardDesktop());
    installPane();
    ASSERT_NO_FATAL_FAILURE(startHost());
    std::vector<std::pair<const char*, Value>> pending;
    auto work = [&](const ControlStep& step) {
        accessKey(step.accessKey);
        for (std::uint8_t k : step.keys) tap(k);
        pending.insert(pending.end(), step.writes.begin(), step.writes.end());
        if (!step.notifies) return;
        for (const auto& [settingKey, value] : pending)
            EXPECT_TRUE(storedBecomes(settingKey, value))
                << step.control << " did not write " << settingKey << ": " << hostLog();
        pending.clear();
    };

    constexpr std::uint8_t kG = 42, kR = 27, kL = 46, kT = 28, kE = 26, kI = 31, kY = 29, kP = 33,
                           kO = 32, kH = 43, kEnd = 115;
    // clang-format off
    const ControlStep appearance[] = {
        {"animateButton", kG, {}, {{"AnimateOverlay", Value::boolean(true)}}},
        {"repeatDelaySlider", kL, {kEnd}, {{"initialDelay", Value::real(2.0f)}}, false},
        {"repeatRateSlider", kT, {kLeft}, {{"repeatRate", Value::real(0.99f)}}, false},
        {"enableHorizontalWrapButton", kW, {}, {{"EnableHorizontalWrap", Value::boolean(false)}}},
        {"enableVerticalWrapButton", kE, {}, {{"EnableVerticalWrap", Value::boolean(false)}}},
        {"HorizontalPopup", kI, {kDown}, {{"HorizontalSortOrder", Value::string("LeftEdge")}}},
        {"VerticalPopup", kD, {kDown}, {{"VerticalSortOrder", Value::string("TopEdge")}}},
        {"cycleDirectionPopup", kY, {kUp}, {{"ActionKeyCyclesAscending", Value::boolean(true)}}},
        {"doubleTapButton", kP, {}, {{"doubleClickToActivate", Value::boolean(true)},
                                     {"doubleClickForPersistent", Value::boolean(true)}}},
        {"doubleTapButton", kP, {}, {{"doubleClickToActivate", Value::boolean(false)}}},
        {"persistentModeCell75", kO, {}, {{"doubleClickForPersistent", Value::boolean(false)}}},
        {"persistentModeMatrix", kU, {}, {{"doubleClickForPersistent", Value::boolean(true)}}},
    };
    // clang-format on
    ASSERT_NO_FATAL_FAILURE(showTab("appearance", 2));
    for (const ControlStep& step : appearance) work(step);

    // The colour well opens the colour panel, where the colour is typed as HTML.
    ASSERT_NO_FATAL_FAILURE(pickColour("ff0000"));
    auto storedColour = [&] {
        std::optional<Value> value = stored("overlayColor");
        return value && value->asData() ? ColorArchive::unarchive(*value->asData())
                                        : std::optional<Color>();
    };
    auto isRed = [](const std::optional<Color>& c) {
        return c && c->red > 0.99f && c->green < 0.01f && c->blue < 0.01f;
    };
    EXPECT_TRUE(waitFor([&] { return isRed(storedColour()); })) << hostLog();
    // The desktop's highlight again, then red once more for the agent to show.
    work({"defaultColorButton", kH, {}, {}});
    EXPECT_TRUE(waitFor([&] { return storedColour() && !isRed(storedColour()); })) << hostLog();
    ASSERT_NO_FATAL_FAILURE(pickColour("ff0000"));
    EXPECT_TRUE(waitFor([&] { return isRed(storedColour()); })) << hostLog();

    ASSERT_NO_FATAL_FAILURE(showTab("general", 0));
    work({"autoUpdateButton", kA, {}, {{"automaticUpdateChecks", Value::boolean(true)}}});

    host_.stop();  // its window would take part in the selection
    ASSERT_TRUE(waitFor([&] { return !frameOf("Kivrel").has_value(); }));

    // The agent's next selection: outlined in red, no wrapping at the top, the move
    // animated, and a held arrow moving once: it is let go before the delay ends.
    ASSERT_NO_FATAL_FAILURE(bringToFront("left"));
    ASSERT_EQ(expectedAfter(0), "left") << "\"left\" should be the topmost window";
    const std::string target = expectedAfter(1);
    ASSERT_NE(target, "left");
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    EXPECT_TRUE(outlineIsRed()) << log();
    tap(kUp);
    EXPECT_FALSE(waitFor([&] { return !overlayOn("left"); }, 1)) << log();
    EXPECT_EQ(holdRight(std::chrono::milliseconds(1000)), 1u) << log();
    EXPECT_TRUE(waitFor([&] { return overlayOn(target); })) << log();
    EXPECT_NE(log().find("morphFromWindowID"), std::string::npos) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == target && !overlay(); })) << log();

    // Repeat switched off: an arrow held past the delay still moves once.
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_NO_FATAL_FAILURE(showTab("appearance", 2));
    work({"keyRepeatButton", kR, {}, {{"autoRepeat", Value::boolean(false)}}});
    host_.stop();
    ASSERT_TRUE(waitFor([&] { return !frameOf("Kivrel").has_value(); }));
    ASSERT_NO_FATAL_FAILURE(bringToFront("left"));
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("left"); })) << log();
    EXPECT_EQ(holdRight(std::chrono::milliseconds(2600)), 1u) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == target && !overlay(); })) << log();
}

INSTANTIATE_TEST_SUITE_P(Openbox, X11PaneTest, ::testing::Values(kWindowManagers[0]),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kivrel::test
