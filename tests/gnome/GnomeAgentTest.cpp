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

enum MoreKeys : uint { kDown = 108, kEscape = 1 };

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

    fs::path agentPath_;
    Process agent_;
};

TEST_F(GnomeAgentTest, AChordStartsTheSelectionArrowsMoveItAndLettingGoBringsItForward) {
    ASSERT_NO_FATAL_FAILURE(threeWindows());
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
                          Case{"down, escape", {kDown}, {Command::MoveDown}, true}}) {
        SCOPED_TRACE(c.name);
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

}  // namespace
}  // namespace kivrel::test
