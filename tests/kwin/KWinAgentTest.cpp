// The agent on a headless KWin 5.27, as a user has it: installed in a pane bundle with
// its KWin script, which it loads itself. The test sees KWin's windows through a copy of
// the script of its own (another plugin and bus name), places the windows with it, and
// types through one fake keyboard per selection: a chord starts the selection, the
// overlay (placed and focused by the script) hears the rest and the release, and the
// window the navigation rules choose from the script's list comes forward; Escape
// returns. A screenshot shows the outline on the selected window during the selection,
// and nothing of the agent's after. The agent's end (SIGTERM, or killed) takes the script
// and its chords with it, or the next agent replaces them. A chord another shortcut holds
// is told.
#include "KWinDesktop.h"
#include "base/Value.h"
#include "kwin/KWinWindowList.h"
#include "linux/FilePreferences.h"
#include "model/CommandTable.h"
#include "model/SelectionMoves.h"
#include "model/TBXWindowArray.h"

namespace kivrel::test {
namespace {

constexpr char kProbeService[] = "org.kivrel.KWinScriptProbe";
constexpr char kProbeName[] = "kivrel-probe";

class KWinAgentTest : public KWinDesktop {
protected:
    /// KWin's "Kill Window" moved to Ctrl+Alt+S, as a user might: the agent's chord of
    /// its screenshot command is taken.
    void beforeKWin() override {
        std::ofstream(folder_ / "config/kglobalshortcutsrc")
            << "[kwin]\nKill Window=Ctrl+Alt+S,Meta+Ctrl+Esc,Kill Window\n";
    }

    /// The test's own copy of the script, which speaks to the test under another name.
    void startScript() override {
        std::ifstream in(KIVREL_KWIN_SCRIPT);
        std::stringstream text;
        text << in.rdbuf();
        std::string script = text.str();
        const std::string service = "const SERVICE = 'org.kivrel.KWinScript';";
        const std::size_t at = script.find(service);
        ASSERT_NE(at, std::string::npos);
        script.replace(at, service.size(), std::string("const SERVICE = '") + kProbeService + "';");
        const fs::path probe = folder_ / "probe/main.js";
        fs::create_directories(probe.parent_path());
        std::ofstream(probe) << script;
        ASSERT_NO_FATAL_FAILURE(serveAgent(kProbeService));
        ASSERT_NO_FATAL_FAILURE(loadScript(QString::fromStdString(probe.string()), kProbeName));
    }

    void TearDown() override {
        keys_.end();
        agent_process_.stop();
        KWinDesktop::TearDown();
    }

    // --- the agent -----------------------------------------------------------------

    /// The agent counts as installed only inside a pane bundle in a PreferencePanes folder;
    /// its script lies beside it, as cmake installs it.
    void installAgent() {
        const fs::path pane = folder_ / "PreferencePanes/Kivrel.prefPane";
        const fs::path bundle = pane / "Contents/Resources/KivrelAgent.app";
        fs::create_directories(bundle / "Contents/MacOS");
        agentPath_ = bundle / "Contents/MacOS/KivrelAgent";
        fs::copy_file(KIVREL_AGENT_BINARY, agentPath_);
        fs::copy_file(KIVREL_AGENT_INFO_PLIST, bundle / "Contents/Info.plist");
        fs::copy_file(KIVREL_PANE_INFO_PLIST, pane / "Contents/Info.plist");
        fs::copy(KIVREL_KWIN_SCRIPT_FOLDER, pane / "Contents/Resources/kwin",
                 fs::copy_options::recursive);
    }

    /// Starts an agent and waits until its script has bound the chords.
    void startAgent() {
        FilePreferences settings;
        settings.setValue("Debug", Value::boolean(true), "org.kivrel.Kivrel");
        settings.setValue("tutorialWasClosed", Value::boolean(true), "org.kivrel.Kivrel");
        ASSERT_TRUE(settings.synchronize("org.kivrel.Kivrel"));
        ::setenv("KIVREL_LOG_STDERR", "1", 1);
        ::setenv("XDG_SESSION_TYPE", "wayland", 1);
        ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
        const std::size_t bound = linesSaying("KWin binds the chords");
        agent_process_ = Process({agentPath_.string()}, (folder_ / "agent.log").string());
        ASSERT_NO_FATAL_FAILURE(expectLogLine("KWin binds the chords", bound));
    }

    std::string agentLog() { return readFile(folder_ / "agent.log"); }

    std::size_t linesSaying(const std::string& text) {
        const std::string log = agentLog();
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }

    /// Waits until the agent's log says this more than `before` times.
    void expectLogLine(const std::string& text, std::size_t before, double seconds = 10) {
        ASSERT_TRUE(waitForFile(
            folder_ / "agent.log", [&](const std::string&) { return linesSaying(text) > before; },
            seconds))
            << "the agent's log never said \"" << text << "\":\n"
            << agentLog();
    }

    bool scriptLoaded(const QString& name) {
        return scripting("isScriptLoaded", {name}).arguments().value(0).toBool();
    }

    // --- the desktop ---------------------------------------------------------------

    /// Two overlapping GTK windows on Wayland, placed by the test's script, "left" below
    /// "middle", and an xterm on Xwayland to their right and lower, over "left"'s right
    /// edge; "middle" is in front.
    void threeWindows() {
        ASSERT_NO_FATAL_FAILURE(addGtkWindow("left", 400, 300));
        ASSERT_NO_FATAL_FAILURE(placeWindow("left", 60, 420, 600, 360));
        ASSERT_NO_FATAL_FAILURE(addXterm("right", 600, 480));
        ASSERT_NO_FATAL_FAILURE(addGtkWindow("middle", 400, 300));
        ASSERT_NO_FATAL_FAILURE(placeWindow("middle", 380, 100, 500, 360));
        ASSERT_NO_FATAL_FAILURE(activate("middle"));
    }

    std::string describeWindows() {
        std::ostringstream out;
        for (const KWinWindow& w : windows())
            out << "\n  \"" << w.caption.toStdString() << "\" " << w.x << "," << w.y << " "
                << w.width << "x" << w.height << (w.active ? " active" : "");
        return out.str();
    }

    void placeWindow(const std::string& title, int x, int y, int width, int height) {
        const QString caption = QString::fromStdString(title);
        command("Place", {{"pid", pidOf(title)},
                          {"caption", caption},
                          {"x", x},
                          {"y", y},
                          {"width", width},
                          {"height", height},
                          {"kind", "window"}});
        ASSERT_TRUE(waitFor([&] {
            const auto w = windowCaptioned(caption);
            return w && w->x == x && w->y == y;
        })) << title;
    }

    void activate(const std::string& title) {
        const QString caption = QString::fromStdString(title);
        command("Activate", {{"id", windowCaptioned(caption)->id}});
        ASSERT_TRUE(waitFor([&] { return activeTitle() == caption; }))
            << title << describeWindows() << "\n"
            << agentLog();
    }

    /// The window with the focus, by the test's script.
    QString activeTitle() {
        for (const KWinWindow& w : windows())
            if (w.active) return w.caption;
        return {};
    }

    /// Whether the agent's overlay covers the screen and has the focus.
    bool overlayHasTheFocus() {
        for (const KWinWindow& w : windows())
            if (w.pid == agent_process_.pid())
                return w.caption == "Kivrel overlay" && w.active && w.keepAbove && w.x == 0 &&
                       w.y == 0 && w.width == 1440 && w.height == 900;
        return false;
    }

    /// Whether a window of the agent's shows (the overlay is its only one here).
    bool agentWindowShows() {
        for (const KWinWindow& w : windows())
            if (w.pid == agent_process_.pid()) return true;
        return false;
    }

    /// The window the commands select from the focused window, by the navigation rules on
    /// the agent's own reading of the test's script's list.
    QString expectedAfter(const std::vector<Command>& commands) {
        const pid_t agent = agent_process_.pid();
        KWinWindowList list(
            [this](const std::string& name) -> std::optional<std::string> {
                return command(QString::fromStdString(name)).toJson().toStdString();
            },
            [](const Rect&) { return std::optional<double>(1); },
            [agent](const WindowInfo& w) { return w.ownerPID == agent; });
        FilePreferences settings;
        TBXWindowArray model(WindowServices{list, list, settings});
        model.getWindows();
        std::uint32_t current = model.startWindowID();
        SelectionMoves moves;
        for (Command c : commands)
            if (const std::uint32_t next =
                    moves.targetFor(static_cast<std::size_t>(c), current, model))
                current = next;
        return QString::fromStdString(model.NameForWindowWithID(current));
    }

    /// The overlay on the window: its tint just inside each of its edges that is on the
    /// screen, and none just outside them. Looked at again until KWin has drawn it.
    void expectOutlineOn(const QString& title) {
        const std::optional<KWinWindow> w = windowCaptioned(title);
        ASSERT_TRUE(w);
        struct Sample {
            int x, y;
            bool tinted;
        };
        std::vector<Sample> samples;
        const int midX = w->x + w->width / 2, midY = w->y + w->height / 2;
        for (const Sample& s : std::vector<Sample>{{w->x + 2, midY, true},
                                                   {w->x + w->width - 3, midY, true},
                                                   {midX, w->y + 2, true},
                                                   {midX, w->y + w->height - 3, true},
                                                   {w->x - 3, midY, false},
                                                   {w->x + w->width + 2, midY, false},
                                                   {midX, w->y - 3, false},
                                                   {midX, w->y + w->height + 2, false}})
            if (s.x >= 0 && s.y >= 0 && s.x < 1440 * outputs_ && s.y < 900) samples.push_back(s);
        std::string wrong;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            const Picture shot = screenshot();
            wrong.clear();
            for (const Sample& s : samples)
                if (shot.tinted(s.x, s.y) != s.tinted)
                    wrong += " (" + std::to_string(s.x) + "," + std::to_string(s.y) +
                             (s.tinted ? " not tinted)" : " tinted)");
            if (wrong.empty()) return;
            waitFor([] { return false; }, 0.1);
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << "the outline is not on " << title.toStdString() << ":" << wrong;
    }

    /// Nothing of the agent's on the screen: no tint anywhere on a grid over it.
    void expectNothingOfOurs() {
        ASSERT_TRUE(waitFor([&] { return !agentWindowShows(); })) << agentLog();
        const Picture shot = screenshot();
        ASSERT_GT(shot.width, 0);
        for (int y = 5; y < shot.height; y += 40)
            for (int x = 5; x < shot.width; x += 40)
                ASSERT_FALSE(shot.tinted(x, y)) << "tinted at " << x << "," << y;
    }

    /// Types a line through the selection's keyboard.
    void type(const std::string& line) { ASSERT_TRUE(keys_.type(line)) << line; }
    static std::string press(int key) { return "+" + std::to_string(key); }
    static std::string release(int key) { return "-" + std::to_string(key); }

    fs::path agentPath_;
    Process agent_process_;
    KeyTyper keys_;
};

TEST_F(KWinAgentTest, SelectionsMoveAndLettingGoFocusesTheWindowTheRulesChoose) {
    ASSERT_NO_FATAL_FAILURE(threeWindows());
    ASSERT_NO_FATAL_FAILURE(installAgent());
    ASSERT_NO_FATAL_FAILURE(startAgent());
    struct Move {
        int key;
        Command command;
    };
    struct Case {
        const char* name;
        std::vector<Move> moves;  // keys pressed while the modifiers are held
        bool escape;              // Escape returns: the start window keeps the focus
    };
    // Several selections in a row, each from where the one before left the focus.
    for (const Case& c : {Case{"right, let go", {{kRight, Command::MoveRight}}, false},
                          Case{"up, let go", {{kUp, Command::MoveUp}}, false},
                          Case{"down, let go", {{kDown, Command::MoveDown}}, false},
                          Case{"under, let go", {{kSlash, Command::MoveUnder}}, false},
                          Case{"right, left, right, escape",
                               {{kRight, Command::MoveRight},
                                {kLeft, Command::MoveLeft},
                                {kRight, Command::MoveRight}},
                               true}}) {
        SCOPED_TRACE(c.name);
        const QString start = activeTitle();
        std::vector<Command> commands;
        for (const Move& m : c.moves) commands.push_back(m.command);
        const QString selected = expectedAfter(commands);
        if (!c.escape) {
            ASSERT_NE(selected, start) << "a way that brings nothing forward:" << describeWindows();
        }
        const std::size_t activations = linesSaying("ActivateOverlay");
        const std::size_t moves = linesSaying("moving to new window:");
        keys_ = KeyTyper({KIVREL_KWIN_KEYS, "-"}, folder_ / "keys.out");
        // Ctrl, Alt 0.3 s later, and 0.3 s later the first command key: a chord of KWin's,
        // which starts the selection and moves it.
        ASSERT_NO_FATAL_FAILURE(type(press(kCtrl) + " @300 " + press(kAlt) + " @300 " +
                                     press(c.moves[0].key) + " " + release(c.moves[0].key)));
        ASSERT_NO_FATAL_FAILURE(expectLogLine("ActivateOverlay", activations));
        ASSERT_NO_FATAL_FAILURE(expectLogLine("moving to new window:", moves));
        // The script placed the overlay over the screen and focused it: the rest goes to it.
        ASSERT_TRUE(waitFor([&] { return overlayHasTheFocus(); })) << describeWindows();
        for (std::size_t i = 1; i < c.moves.size(); ++i) {
            ASSERT_NO_FATAL_FAILURE(
                type("@300 " + press(c.moves[i].key) + " " + release(c.moves[i].key)));
            ASSERT_NO_FATAL_FAILURE(expectLogLine("moving to new window:", moves + i));
        }
        ASSERT_NO_FATAL_FAILURE(expectOutlineOn(selected));
        const std::size_t deactivations = linesSaying("deactivateOverlay");
        if (c.escape) {
            ASSERT_NO_FATAL_FAILURE(type("@300 " + press(kEscape) + " " + release(kEscape)));
        }
        ASSERT_NO_FATAL_FAILURE(type("@300 " + release(kAlt) + " @300 " + release(kCtrl)));
        keys_.end();
        ASSERT_NO_FATAL_FAILURE(expectLogLine("deactivateOverlay", deactivations));
        const QString expected = c.escape ? start : selected;
        EXPECT_TRUE(waitFor([&] { return activeTitle() == expected; }))
            << "the focus is on \"" << activeTitle().toStdString() << "\", not on \""
            << expected.toStdString() << "\"\n"
            << agentLog();
        EXPECT_EQ(captionsFrontToBack().front(), expected);
        ASSERT_NO_FATAL_FAILURE(expectNothingOfOurs());
    }
}

TEST_F(KWinAgentTest, TheAgentsEndTakesItsScriptAndChordsAndTheNextLoadsAFreshOne) {
    ASSERT_NO_FATAL_FAILURE(addXterm("one", 100, 100));
    ASSERT_NO_FATAL_FAILURE(addXterm("two", 800, 100));
    ASSERT_NO_FATAL_FAILURE(activate("one"));
    ASSERT_NO_FATAL_FAILURE(installAgent());
    ASSERT_NO_FATAL_FAILURE(startAgent());
    // The chord KWin's Kill Window holds is told, whatever "Debug" says.
    ASSERT_NO_FATAL_FAILURE(expectLogLine("KivrelAgent: KWin refused the chords Ctrl+Alt+S:", 0));
    EXPECT_TRUE(scriptLoaded("kivrel"));
    std::vector<QString> bound = ourShortcuts();
    EXPECT_EQ(std::count(bound.begin(), bound.end(), "Kivrel: Ctrl+Alt+Right"), 1) << bound.size();
    struct Case {
        const char* name;
        int signal;
        bool cleanEnd;  // the agent took the script and its chords with it
        int key;        // a selection the fresh script serves: this key, then let go
        QString focused;
    };
    for (const Case& c : {Case{"SIGTERM", SIGTERM, true, kRight, "two"},
                          Case{"killed", SIGKILL, false, kLeft, "one"}}) {
        SCOPED_TRACE(c.name);
        const pid_t agent = agent_process_.pid();
        ::kill(agent, c.signal);
        agent_process_.join();
        EXPECT_EQ(scriptLoaded("kivrel"), !c.cleanEnd);
        EXPECT_EQ(ourShortcuts().empty(), c.cleanEnd);
        const std::size_t replaced = linesSaying("from an earlier agent: unloaded");
        const std::size_t hellos = linesSaying("Kivrel's KWin script says Hello");
        ASSERT_NO_FATAL_FAILURE(startAgent());
        EXPECT_EQ(linesSaying("from an earlier agent: unloaded"), replaced + (c.cleanEnd ? 0 : 1));
        EXPECT_EQ(linesSaying("Kivrel's KWin script says Hello"), hellos + 1);
        EXPECT_TRUE(scriptLoaded("kivrel"));
        EXPECT_EQ(ourShortcuts(), bound);
        // The fresh script works: a selection brings the other window forward.
        const std::size_t deactivations = linesSaying("deactivateOverlay");
        keys_ = KeyTyper({KIVREL_KWIN_KEYS, "-"}, folder_ / "keys.out");
        ASSERT_NO_FATAL_FAILURE(type(press(kCtrl) + " " + press(kAlt) + " @300 " + press(c.key) +
                                     " " + release(c.key) + " @300 " + release(kAlt) + " " +
                                     release(kCtrl)));
        keys_.end();
        ASSERT_NO_FATAL_FAILURE(expectLogLine("deactivateOverlay", deactivations));
        EXPECT_TRUE(waitFor([&] { return activeTitle() == c.focused; })) << agentLog();
    }
}

class KWinTwoOutputsTest : public KWinAgentTest {
protected:
    KWinTwoOutputsTest() { outputs_ = 2; }
};

TEST_F(KWinTwoOutputsTest, ASelectionCrossesToTheOtherOutputAndItsOverlayGoesWithIt) {
    const QJsonArray screens = command("ListScreens").array();
    ASSERT_EQ(screens.size(), 2) << QJsonDocument(screens).toJson().toStdString();
    const QJsonObject second = screens[1].toObject();
    ASSERT_EQ(std::tuple(second["x"].toInt(), second["y"].toInt(), second["width"].toInt()),
              std::tuple(1440, 0, 1440));
    ASSERT_NO_FATAL_FAILURE(addXterm("here", 200, 200));
    ASSERT_NO_FATAL_FAILURE(addXterm("there", 1440 + 300, 250));
    ASSERT_NO_FATAL_FAILURE(activate("here"));
    ASSERT_NO_FATAL_FAILURE(installAgent());
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ASSERT_EQ(expectedAfter({Command::MoveRight}), "there");
    const std::size_t placed = linesSaying("KWin places the overlay over the screen");
    const std::size_t deactivations = linesSaying("deactivateOverlay");
    keys_ = KeyTyper({KIVREL_KWIN_KEYS, "-"}, folder_ / "keys.out");
    ASSERT_NO_FATAL_FAILURE(type(press(kCtrl) + " @300 " + press(kAlt) + " @300 " + press(kRight) +
                                 " " + release(kRight)));
    // The overlay covers the second output, where the selection is.
    ASSERT_NO_FATAL_FAILURE(
        expectLogLine("KWin places the overlay over the screen (1440, 0", placed));
    ASSERT_TRUE(waitFor([&] {
        for (const KWinWindow& w : windows())
            if (w.pid == agent_process_.pid())
                return w.active && w.x == 1440 && w.y == 0 && w.width == 1440;
        return false;
    })) << describeWindows();
    ASSERT_NO_FATAL_FAILURE(expectOutlineOn("there"));
    ASSERT_NO_FATAL_FAILURE(type("@300 " + release(kAlt) + " @300 " + release(kCtrl)));
    keys_.end();
    ASSERT_NO_FATAL_FAILURE(expectLogLine("deactivateOverlay", deactivations));
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "there"; })) << agentLog();
    ASSERT_NO_FATAL_FAILURE(expectNothingOfOurs());
}

}  // namespace
}  // namespace kivrel::test
