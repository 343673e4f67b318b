// The agent on a headless GNOME Shell, through Kivrel's extension: a selection started by
// a chord, moved with the arrows while the shell hands the agent the keyboard, and ended
// by letting go (the selected window comes to the front) or by Escape (nothing moves).
#include "GnomeDesktop.h"
#include "base/Value.h"
#include "gnome/GnomeWindowList.h"
#include "linux/FilePreferences.h"
#include "model/CommandTable.h"
#include "model/SelectionMoves.h"
#include "model/TBXWindowArray.h"

namespace kivrel::test {
namespace {

enum MoreKeys : uint { kDown = 108, kEscape = 1, kSlash = 53 };

class GnomeAgentTest : public GnomeDesktop {
protected:
    /// Three terminals: "left" in front, "right" to its right and higher, "below" under
    /// "right" and a little further right.
    void threeWindows() {
        for (const char* title : {"below", "right", "left"})
            ASSERT_NO_FATAL_FAILURE(addFoot(title, 500, 300));
        ASSERT_NO_FATAL_FAILURE(place("left", 100, 300));
        ASSERT_NO_FATAL_FAILURE(place("right", 700, 80));
        ASSERT_NO_FATAL_FAILURE(place("below", 760, 480));
        ASSERT_EQ(kivrel("Activate", {QVariant::fromValue(windowTitled("left")->id)})
                      .arguments()
                      .value(0)
                      .toBool(),
                  true);
        ASSERT_EQ(frontTitle(), "left");
        ASSERT_NO_FATAL_FAILURE(watchFocus());
        ASSERT_NO_FATAL_FAILURE(installAgent());
        ASSERT_NO_FATAL_FAILURE(startAgent());
        ASSERT_NO_FATAL_FAILURE(startKeys());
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

    void startAgent() {
        FilePreferences settings;
        settings.setValue("Debug", Value::boolean(true), "org.kivrel.Kivrel");
        settings.setValue("tutorialWasClosed", Value::boolean(true), "org.kivrel.Kivrel");
        ASSERT_TRUE(settings.synchronize("org.kivrel.Kivrel"));
        ::setenv("KIVREL_LOG_STDERR", "1", 1);
        ::setenv("XDG_SESSION_TYPE", "wayland", 1);
        ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
        agent_ = Process({agentPath_.string()}, (folder_ / "agent.log").string());
        Process wait({"gdbus", "wait", "--session", "--timeout", "20", "org.kivrel.KivrelAgent"});
        ASSERT_EQ(wait.join(), 0) << "the agent did not come up: " << agentLog();
    }

    void TearDown() override {
        agent_.stop();
        GnomeDesktop::TearDown();
    }

    /// The window the commands select from the front window, by the navigation rules on
    /// the agent's own reading of the shell's list.
    QString expectedAfter(const std::vector<Command>& commands) {
        std::string error;
        std::unique_ptr<GnomeShell> shell = GnomeShell::open(error, {});
        EXPECT_TRUE(shell) << error;
        if (!shell) return {};
        shell->setHandlers({});
        const auto agent = static_cast<std::int32_t>(agent_.pid());
        GnomeWindowList list(*shell, [agent](const WindowInfo& w) { return w.ownerPID == agent; });
        FilePreferences settings;
        TBXWindowArray model(WindowServices{list, list, settings});
        model.getWindows();
        std::uint32_t current = model.startWindowID();
        SelectionMoves moves;
        for (Command command : commands)
            if (const std::uint32_t next =
                    moves.targetFor(static_cast<std::size_t>(command), current, model))
                current = next;
        return QString::fromStdString(model.NameForWindowWithID(current));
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
    void expectLogLine(const std::string& text, std::size_t before) {
        ASSERT_TRUE(waitForFile(folder_ / "agent.log",
                                [&](const std::string&) { return linesSaying(text) > before; }))
            << "the agent's log never said \"" << text << "\":\n"
            << agentLog();
    }

    /// The frontmost window of the shell's list that is not the agent's.
    QString frontTitle() {
        for (const ShellWindow& w : windows())
            if (w.pid != static_cast<uint>(agent_.pid())) return w.title;
        return {};
    }

    /// The shell tells the test when the focus moves (through the tests' Eval).
    void watchFocus() {
        QDBusConnection("test").connect("", "/org/kivrel/Test", "org.kivrel.Test", "Focused",
                                        &heard_, SLOT(record(QDBusMessage)));
        const std::string connected = eval(
            "const {Gio} = imports.gi;"
            "global.display.connect('notify::focus-window', () =>"
            "    Gio.DBus.session.emit_signal(null, '/org/kivrel/Test',"
            "        'org.kivrel.Test', 'Focused', null));");
        ASSERT_EQ(connected.rfind("failed", 0), std::string::npos) << connected;
    }

    /// Brings the window forward through the extension and waits until it is in front.
    void bringForward(const std::string& title) {
        const std::optional<ShellWindow> w = windowTitled(QString::fromStdString(title));
        ASSERT_TRUE(w);
        ASSERT_TRUE(kivrel("Activate", {QVariant::fromValue(w->id)}).arguments().value(0).toBool());
        ASSERT_TRUE(waitFor([&] { return frontTitle() == QString::fromStdString(title); }));
    }

    /// Presses and lets go of a chord, and waits until the selection it opened is over.
    void selectionByChord(uint key) {
        const std::size_t deactivations = linesSaying("deactivateOverlay");
        const std::size_t activations = linesSaying("ActivateOverlay");
        const std::size_t taken = linesSaying("GNOME Shell gave the agent the keyboard");
        ASSERT_NO_FATAL_FAILURE(keys({kCtrl, kAlt, key}, true));
        ASSERT_NO_FATAL_FAILURE(expectLogLine("ActivateOverlay", activations));
        // Modifiers let go before the shell hands over the keyboard would be heard only
        // with the next key.
        ASSERT_NO_FATAL_FAILURE(expectLogLine("GNOME Shell gave the agent the keyboard", taken));
        ASSERT_NO_FATAL_FAILURE(keys({key, kAlt, kCtrl}, false));
        ASSERT_NO_FATAL_FAILURE(expectLogLine("deactivateOverlay", deactivations));
    }

    fs::path agentPath_;
    Process agent_;
};

/// Where the screenshots are sampled around a frame: `d` pixels inside (d > 0) or
/// outside (d < 0) the middle of each edge.
std::vector<QPoint> acrossEdges(const ShellWindow& w, int d) {
    const int midX = w.x + w.width / 2, midY = w.y + w.height / 2;
    return {{w.x + d, midY},
            {w.x + w.width - 1 - d, midY},
            {midX, w.y + d},
            {midX, w.y + w.height - 1 - d}};
}

TEST_F(GnomeAgentTest, AChordStartsTheSelectionArrowsMoveItAndLettingGoBringsItForward) {
    ASSERT_NO_FATAL_FAILURE(threeWindows());
    // A fourth terminal behind "right", overlapping it: the two make a pile.
    ASSERT_NO_FATAL_FAILURE(addFoot("pile", 500, 300));
    ASSERT_NO_FATAL_FAILURE(place("pile", 850, 180));
    ASSERT_NO_FATAL_FAILURE(bringForward("right"));
    struct Case {
        const char* name;
        std::vector<uint> moves;  // keys pressed while the modifiers are held
        std::vector<Command> commands;
        bool escape;  // Escape returns: the front window stays in front
    };
    for (const Case& c : {Case{"right, right, let go",
                               {kRight, kRight},
                               {Command::MoveRight, Command::MoveRight},
                               false},
                          Case{"right, under, let go",
                               {kRight, kSlash},
                               {Command::MoveRight, Command::MoveUnder},
                               false},
                          Case{"down, escape", {kDown}, {Command::MoveDown}, true}}) {
        SCOPED_TRACE(c.name);
        // Each selection starts on "left", in front.
        ASSERT_NO_FATAL_FAILURE(bringForward("left"));
        const QString front = c.escape ? frontTitle() : expectedAfter(c.commands);
        if (!c.escape) {
            ASSERT_NE(front, frontTitle()) << "a way that brings nothing forward";
        }
        const std::size_t activations = linesSaying("ActivateOverlay");
        const std::size_t moves = linesSaying("moving to new window:");
        const std::size_t taken = linesSaying("GNOME Shell gave the agent the keyboard");
        const std::size_t given = linesSaying("GNOME Shell has the keyboard back");
        // The first command key with the modifiers held is a chord: it starts the
        // selection (on the front window) and moves it at once.
        ASSERT_NO_FATAL_FAILURE(keys({kCtrl, kAlt, c.moves.front()}, true));
        ASSERT_NO_FATAL_FAILURE(expectLogLine("ActivateOverlay", activations));
        ASSERT_NO_FATAL_FAILURE(expectLogLine("GNOME Shell gave the agent the keyboard", taken));
        ASSERT_NO_FATAL_FAILURE(expectLogLine("moving to new window:", moves));
        ASSERT_NO_FATAL_FAILURE(keys({c.moves.front()}, false));
        for (std::size_t i = 1; i < c.moves.size(); ++i) {
            ASSERT_NO_FATAL_FAILURE(chord({c.moves[i]}));
            ASSERT_NO_FATAL_FAILURE(expectLogLine("moving to new window:", moves + i));
        }
        const std::size_t deactivations = linesSaying("deactivateOverlay");
        if (c.escape) {
            ASSERT_NO_FATAL_FAILURE(chord({kEscape}));
        }
        ASSERT_NO_FATAL_FAILURE(keys({kAlt, kCtrl}, false));
        ASSERT_NO_FATAL_FAILURE(expectLogLine("deactivateOverlay", deactivations));
        EXPECT_TRUE(waitFor([&] { return frontTitle() == front; }))
            << "in front: " << frontTitle().toStdString() << "\n"
            << agentLog();
        // The keyboard is the session's again, and nothing came forward after.
        ASSERT_NO_FATAL_FAILURE(expectLogLine("GNOME Shell has the keyboard back", given));
        EXPECT_EQ(frontTitle(), front);
    }
}

class GnomeOverlayTest : public GnomeAgentTest {
protected:
    GnomeOverlayTest() { monitors_ = {"1440x900", "1280x800"}; }
};

TEST_F(GnomeOverlayTest, TheOutlineLiesOnTheSelectedWindowsVisibleFrameOnEitherMonitor) {
    // A terminal in front on the first monitor; to its right a GTK window with a header
    // bar, whose shadow lies outside its visible frame.
    ASSERT_NO_FATAL_FAILURE(addFoot("front", 500, 300));
    const std::pair<int, int> size = addGtkWindow("gtk", 400, 250);
    ASSERT_GT(size.first, 0);
    ASSERT_NO_FATAL_FAILURE(place("front", 100, 300));
    ASSERT_NO_FATAL_FAILURE(installAgent());
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ASSERT_NO_FATAL_FAILURE(startKeys());
    struct Case {
        const char* name;
        int x, y;      // where the GTK window goes
        bool animate;  // the shell glides the outline from the terminal to it
    };
    for (const Case& c : {Case{"the same monitor", 800, 250, false},
                          Case{"the second monitor, gliding", 1800, 200, true}}) {
        SCOPED_TRACE(c.name);
        FilePreferences settings;
        settings.setValue("AnimateOverlay", Value::boolean(c.animate), "org.kivrel.Kivrel");
        ASSERT_TRUE(settings.synchronize("org.kivrel.Kivrel"));
        ASSERT_NO_FATAL_FAILURE(place("gtk", c.x, c.y));
        ASSERT_NO_FATAL_FAILURE(bringForward("front"));
        const ShellWindow gtk = *windowTitled("gtk");
        ASSERT_EQ(std::pair(gtk.width, gtk.height), size) << "the list holds the visible frame";
        const QImage before = screenshot();

        // Ctrl+Alt+Right opens the selection on the terminal and moves it to the GTK window.
        const std::string outline = "GNOME Shell shows the overlay on (" + std::to_string(gtk.x) +
                                    ", " + std::to_string(gtk.y) + ", " +
                                    std::to_string(gtk.width) + ", " + std::to_string(gtk.height) +
                                    ")";
        const std::size_t shown = linesSaying(outline);
        const std::size_t taken = linesSaying("GNOME Shell gave the agent the keyboard");
        ASSERT_NO_FATAL_FAILURE(keys({kCtrl, kAlt, kRight}, true));
        ASSERT_NO_FATAL_FAILURE(expectLogLine(outline, shown));
        ASSERT_NO_FATAL_FAILURE(expectLogLine("GNOME Shell gave the agent the keyboard", taken));
        ASSERT_NO_FATAL_FAILURE(keys({kRight}, false));
        if (c.animate) {
            // The first scene shows at once; back to the terminal and again to the GTK
            // window, the shell glides.
            const ShellWindow front = *windowTitled("front");
            const std::string back = "GNOME Shell shows the overlay on (" +
                                     std::to_string(front.x) + ", " + std::to_string(front.y) +
                                     ", " + std::to_string(front.width) + ", " +
                                     std::to_string(front.height) + ") easing over 100 ms";
            const std::size_t backs = linesSaying(back);
            const std::size_t glides = linesSaying(outline + " easing over 100 ms");
            ASSERT_NO_FATAL_FAILURE(chord({kLeft}));
            ASSERT_NO_FATAL_FAILURE(expectLogLine(back, backs));
            ASSERT_NO_FATAL_FAILURE(chord({kRight}));
            ASSERT_NO_FATAL_FAILURE(expectLogLine(outline + " easing over 100 ms", glides));
        }
        const std::string onFrame = "outline " + std::to_string(gtk.x) + " " +
                                    std::to_string(gtk.y) + " " + std::to_string(gtk.width) + " " +
                                    std::to_string(gtk.height);
        // A glide ends on the frame with the old panel gone: the shell's actors are read
        // again (each reading a round trip to the shell) until they are still.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::vector<std::string> actors = overlayActors();
        while ((actors.size() != 2 || actors[0] != onFrame) &&
               std::chrono::steady_clock::now() < end)
            actors = overlayActors();
        ASSERT_EQ(actors.size(), 2u) << testing::PrintToString(actors);
        EXPECT_EQ(actors[0], onFrame);
        const QImage during = screenshot();
        for (const int d : {1, 3})
            for (const QPoint& p : acrossEdges(gtk, d))
                EXPECT_NE(during.pixel(p), before.pixel(p))
                    << d << " px inside, at " << p.x() << ", " << p.y();
        for (const int d : {2, 8})
            for (const QPoint& p : acrossEdges(gtk, -d))
                EXPECT_EQ(during.pixel(p), before.pixel(p))
                    << d << " px outside, at " << p.x() << ", " << p.y();
        // The panel lies inside the frame.
        int px = 0, py = 0, pw = 0, ph = 0;
        std::string name;
        std::istringstream(actors[1]) >> name >> px >> py >> pw >> ph;
        EXPECT_EQ(name, "panel");
        EXPECT_TRUE(pw > 0 && px >= gtk.x && px + pw <= gtk.x + gtk.width && py >= gtk.y &&
                    py + ph <= gtk.y + gtk.height)
            << actors[1];

        // Letting go brings the GTK window forward, and nothing of Kivrel's stays.
        const std::size_t hidden = linesSaying("GNOME Shell took the overlay away");
        ASSERT_NO_FATAL_FAILURE(keys({kAlt, kCtrl}, false));
        ASSERT_NO_FATAL_FAILURE(expectLogLine("GNOME Shell took the overlay away", hidden));
        EXPECT_TRUE(waitFor([&] { return frontTitle() == "gtk"; })) << agentLog();
        EXPECT_TRUE(overlayActors().empty());
    }
}

TEST_F(GnomeAgentTest, StartedBeforeTheExtensionTheAgentSaysSoAndWorksOnceItIsEnabled) {
    ASSERT_NO_FATAL_FAILURE(addFoot("left", 500, 300));
    ASSERT_NO_FATAL_FAILURE(addFoot("right", 500, 300));
    ASSERT_NO_FATAL_FAILURE(place("left", 100, 300));
    ASSERT_NO_FATAL_FAILURE(place("right", 800, 300));
    ASSERT_NO_FATAL_FAILURE(bringForward("left"));
    ASSERT_NO_FATAL_FAILURE(setExtensionEnabled(false));
    ASSERT_NO_FATAL_FAILURE(installAgent());
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ASSERT_NO_FATAL_FAILURE(expectLogLine("gnome-extensions enable kivrel@kivrel.org", 0));

    ASSERT_NO_FATAL_FAILURE(setExtensionEnabled(true));
    ASSERT_NO_FATAL_FAILURE(expectLogLine("GNOME Shell's Kivrel extension is there", 0));
    ASSERT_NO_FATAL_FAILURE(startKeys());
    ASSERT_NO_FATAL_FAILURE(selectionByChord(kRight));
    EXPECT_TRUE(waitFor([&] { return frontTitle() == "right"; })) << agentLog();
    // Told once in the terminal and once in the log.
    EXPECT_EQ(linesSaying("KivrelAgent: Kivrel's GNOME Shell extension is not running"), 1u);
    EXPECT_EQ(linesSaying("Kivrel agent: Kivrel's GNOME Shell extension is not running"), 1u);
}

TEST_F(GnomeAgentTest, TheChordsGoWhenTheAgentEndsAndWhenTheExtensionIsDisabled) {
    ASSERT_NO_FATAL_FAILURE(addFoot("terminal", 500, 300));
    ASSERT_NO_FATAL_FAILURE(installAgent());
    ASSERT_NO_FATAL_FAILURE(startKeys());
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"SIGTERM", [&] { agent_.stop(); }},
        {"the extension disabled", [&] { setExtensionEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(bringForward("terminal"));
        ASSERT_NO_FATAL_FAILURE(startAgent());
        // The agent's chord opens a selection: GNOME's workspace switch is held back.
        ASSERT_NO_FATAL_FAILURE(selectionByChord(kRight));
        ASSERT_TRUE(windowTitled("terminal")->onCurrentWorkspace);
        ASSERT_NO_FATAL_FAILURE(c.end());
        // No binding of Kivrel's is left in the shell (a removed one keeps its name with
        // no action mode)...
        EXPECT_EQ(eval("Object.entries(imports.ui.main.wm._allowedKeybindings)"
                       "    .filter(([name, modes]) => name.startsWith('kivrel-') && modes)"
                       "    .length"),
                  "0");
        // ... and GNOME has Ctrl+Alt+Right back: it switches to the empty workspace.
        ASSERT_NO_FATAL_FAILURE(chord({kCtrl, kAlt, kRight}));
        EXPECT_TRUE(waitFor([&] { return !windowTitled("terminal")->onCurrentWorkspace; }));
        agent_.stop();
    }
}

}  // namespace
}  // namespace kivrel::test
