// The agent on a headless sway as its users meet it, one row each: a tabbed container of
// two windows of one terminal server, sway reloading its configuration while the agent
// runs, the double tap, a held arrow, an agent that crashes or is killed, and a keyboard
// of another layout. Keys come from wtype, one run per step, or from a keyboard of
// sway_keys's fed a step at a time; each step waits on the agent's log or on sway's tree.
#include <signal.h>

#include "../common/KeyTyper.h"
#include "SwayDesktop.h"

namespace kivrel::test {
namespace {

class SwayKeysTest : public SwayDesktop {
protected:
    /// A setting of the agent's, written before it starts (or read at its next notice).
    void setSetting(const char* key, const Value& value) {
        FilePreferences settings;
        settings.setValue(key, value, "org.kivrel.Kivrel");
        ASSERT_TRUE(settings.synchronize("org.kivrel.Kivrel"));
    }
    /// Two tiled terminals side by side, "right" with the focus, and the agent.
    void twoWindowsAndTheAgent() {
        for (const char* title : {"left", "right"}) ASSERT_NO_FATAL_FAILURE(addFoot(title));
        ASSERT_NO_FATAL_FAILURE(focus("right"));
        ASSERT_NO_FATAL_FAILURE(startAgent());
    }
    /// A binding of the test's own (Ctrl+Alt+F12) marks the end of what a tap set off:
    /// whether the agent's binding for Right ran before it.
    bool rightIsBound() {
        if (!markerBound_) markerBound_ = ipc_->runCommand("bindsym Ctrl+Mod1+F12 nop test-marker");
        heard_.clear();
        tap("Right");
        tap("F12");
        auto heardSaying = [&](const std::string& text) {
            return std::any_of(heard_.begin(), heard_.end(), [&](const SwayIpc::Message& m) {
                return !m.payload.is_discarded() &&
                       m.payload.dump().find(text) != std::string::npos;
            });
        };
        EXPECT_TRUE(waitFor([&] { return heardSaying("test-marker"); }));
        return heardSaying("nop kivrel key 124");
    }
    bool markerBound_ = false;
};

TEST_F(SwayKeysTest, TheSelectedTabComesForwardNotTheHiddenOneOfTheSameServer) {
    // Two windows of one foot server share a tabbed container's frame; a floating window
    // lies over them. The under key selects the tab that shows.
    // The server writes its process id once it listens.
    const fs::path pid = folder_ / "server.pid";
    clients_["server"] =
        Process({"foot", "--server", "--print-pid=" + pid.string()}, folder_ / "server.out");
    ASSERT_TRUE(waitForFile(pid, [](const std::string& text) { return !text.empty(); }))
        << readFile(folder_ / "server.out");
    for (const char* title : {"tabA", "tabB"}) {
        clients_[title] = Process({"footclient", "-T", title, "sh", "-c", "sleep 600"},
                                  folder_ / (std::string(title) + ".out"));
        ASSERT_TRUE(waitFor([&] { return idOf(title) != 0; }))
            << title << ": " << readFile(folder_ / (std::string(title) + ".out"));
        // The first one's container becomes tabbed; the second opens as its next tab.
        if (std::string(title) == "tabA") {
            ASSERT_TRUE(ipc_->runCommand("layout tabbed"));
        }
    }
    ASSERT_NO_FATAL_FAILURE(addFoot("floatX"));
    ASSERT_NO_FATAL_FAILURE(placeFloating("floatX", 200, 200, 400, 300));
    ASSERT_NO_FATAL_FAILURE(focus("tabB"));
    ASSERT_NO_FATAL_FAILURE(focus("floatX"));
    const auto a = windowTitled("tabA"), b = windowTitled("tabB");
    ASSERT_TRUE(a && b && a->ownerPID == b->ownerPID && a->bounds == b->bounds && b->onScreen &&
                !a->onScreen)
        << describe(windows());
    ASSERT_EQ(expectedAfter({4}), "tabB");
    ASSERT_NO_FATAL_FAILURE(startAgent());
    Process keys = selection({"slash"}, 600);
    EXPECT_EQ(keys.join(), 0);
    EXPECT_TRUE(waitFor([&] { return focusedTitle() == "tabB" && !agentWindowShows(); }))
        << "focused: " << focusedTitle() << "; " << log();
}

TEST_F(SwayKeysTest, AfterSwayReloadsItsConfigurationTheKeysStillWork) {
    ASSERT_NO_FATAL_FAILURE(twoWindowsAndTheAgent());
    const std::string reloaded =
        "Kivrel agent: sway reloaded its configuration: the bindings and the rule again";
    ASSERT_TRUE(ipc_->runCommand("reload"));
    ASSERT_NO_FATAL_FAILURE(expectLogLine(reloaded, 0));
    Process keys = selection({"Left"}, 600);
    EXPECT_EQ(keys.join(), 0);
    EXPECT_TRUE(waitFor([&] { return focusedTitle() == "left" && !agentWindowShows(); }))
        << "focused: " << focusedTitle() << "; " << log();
}

TEST_F(SwayKeysTest, ADoubleTapOfTheModifiersIsHeardThroughTheReleaseBindings) {
    ASSERT_NO_FATAL_FAILURE(setSetting("doubleClickToActivate", Value::boolean(true)));
    ASSERT_NO_FATAL_FAILURE(twoWindowsAndTheAgent());
    // Ctrl held through both taps of Alt, as wtype holds a modifier.
    keys({"-M", "ctrl",  "-P", "Alt_L", "-s", "80",    "-p", "Alt_L", "-s", "80",
          "-P", "Alt_L", "-s", "80",    "-p", "Alt_L", "-s", "80",    "-m", "ctrl"});
    // The persistent selection that follows holds the keyboard where sway lets the agent;
    // either way the double tap was heard.
    EXPECT_TRUE(waitForFile(folder_ / "agent.log", [&](const std::string&) {
        return linesSaying("Kivrel agent:    persistent selection starts") +
                   linesSaying(
                       "Kivrel agent:    the keyboard could not be taken: no persistent "
                       "selection") >
               0;
    })) << log();
}

TEST_F(SwayKeysTest, AHeldArrowMovesTheSelectionAgainAndAgain) {
    ASSERT_NO_FATAL_FAILURE(setSetting("autoRepeat", Value::boolean(true)));
    ASSERT_NO_FATAL_FAILURE(twoWindowsAndTheAgent());
    const std::string moved = "Kivrel agent:    moving to new window:left";
    Process keys = startKeys({"-M", "ctrl", "-P", "Alt_L", "-M", "alt",  "-s", "300",
                              "-P", "Left", "-s", "1500",  "-p", "Left", "-s", "300",
                              "-m", "alt",  "-p", "Alt_L", "-m", "ctrl"});
    EXPECT_EQ(keys.join(), 0);
    ASSERT_NO_FATAL_FAILURE(expectLogLine("Kivrel agent:    deactivateOverlay", 0));
    // Held for more than sway's repeat delay: the one press moves more than once.
    const std::string text = log();
    std::size_t moves = 0;
    for (auto at = text.find("Kivrel agent:    moving to new window:"); at != std::string::npos;
         at = text.find("Kivrel agent:    moving to new window:", at + 1))
        ++moves;
    EXPECT_GE(moves, 3u) << text;
}

TEST_F(SwayKeysTest, NoBindingOutlivesACrashAndAKilledAgentsAreTakenBackByTheNext) {
    ASSERT_NO_FATAL_FAILURE(twoWindowsAndTheAgent());
    ASSERT_TRUE(rightIsBound()) << log();
    // A crash: the crash handler takes the bindings back.
    ::kill(agent_.pid(), SIGSEGV);
    agent_.join();
    EXPECT_FALSE(rightIsBound()) << "a binding outlived the crash: " << log();
    // The next agent would offer the crash's report in an alert first.
    fs::remove_all(folder_ / "state/kivrel/crashes");

    // Killed: nothing runs in the agent, the record of its bindings stays.
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ASSERT_TRUE(rightIsBound());
    ::kill(agent_.pid(), SIGKILL);
    agent_.join();
    ASSERT_TRUE(rightIsBound()) << "the killed agent's bindings are left";
    // The next agent binds D for Right and takes the leftovers back first.
    ASSERT_NO_FATAL_FAILURE(
        setSetting("moveRightHotKey", Value::dictionary({{"keycode", Value::string("2")}})));
    ASSERT_NO_FATAL_FAILURE(startAgent());
    EXPECT_FALSE(rightIsBound()) << "the killed agent's Right is still bound";
}

/// A keyboard's layout, as sway_keys takes it and `get_inputs` describes it, and the
/// symbol its under key types: the key right of the full stop (AB10), `/` in the US.
struct LayoutRow {
    const char* layout;
    const char* description;
    const char* underSymbol;
};

void PrintTo(const LayoutRow& row, std::ostream* out) {
    *out << row.layout;
}

class SwayLayoutTest : public SwayKeysTest, public ::testing::WithParamInterface<LayoutRow> {};

TEST_P(SwayLayoutTest, TheUnderKeyIsBoundByWhatItTypesOnSwaysKeyboard) {
    const LayoutRow& row = GetParam();
    // A pile of two: a floating terminal with the focus over a tiled one.
    ASSERT_NO_FATAL_FAILURE(addFoot("back"));
    ASSERT_NO_FATAL_FAILURE(addFoot("floatFront"));
    ASSERT_NO_FATAL_FAILURE(placeFloating("floatFront", 200, 200, 600, 400));
    ASSERT_NO_FATAL_FAILURE(focus("floatFront"));
    ASSERT_EQ(expectedAfter({4}), "back");
    // The person's keyboard is there before the agent starts, and sway names its layout.
    KeyTyper keyboard({KIVREL_SWAY_KEYS, row.layout}, folder_ / "keys.out");
    ASSERT_TRUE(keyboard.type("")) << readFile(folder_ / "keys.out");
    const std::optional<nlohmann::json> inputs = ipc_->request(SwayIpc::kGetInputs);
    ASSERT_TRUE(inputs && inputs->is_array() && inputs->size() == 1 &&
                (*inputs)[0].value("xkb_active_layout_name", "") == row.description)
        << (inputs ? inputs->dump() : "no answer");
    ASSERT_NO_FATAL_FAILURE(setSetting("doubleClickToActivate", Value::boolean(true)));
    ASSERT_NO_FATAL_FAILURE(startAgent());

    // Ctrl, Alt 0.3 s later and the under key 0.3 s after that.
    const std::string moved =
        "Kivrel agent:    moveOverlayToWindow:" + std::to_string(idOf("back"));
    heard_.clear();
    ASSERT_TRUE(keyboard.type("+LCTL @300 +LALT @300 +AB10 @300 -AB10"));
    ASSERT_NO_FATAL_FAILURE(expectLogLine(moved, 0));
    // Sway ran the under key's binding, which names the key by the layout's symbol.
    EXPECT_TRUE(waitFor([&] {
        return std::any_of(heard_.begin(), heard_.end(), [&](const SwayIpc::Message& m) {
            if (!m.payload.is_object() || !m.payload.contains("binding")) return false;
            const nlohmann::json& b = m.payload["binding"];
            return b.is_object() && b.value("command", "") == "nop kivrel key 44" &&
                   b.value("symbol", "") == row.underSymbol;
        });
    })) << "no binding of "
        << row.underSymbol << " ran";
    ASSERT_TRUE(keyboard.type("@300 -LALT @300 -LCTL"));
    EXPECT_TRUE(waitFor([&] { return focusedTitle() == "back" && !agentWindowShows(); }))
        << "focused: " << focusedTitle() << "; " << log();

    // The persistent selection, from a double tap of Alt with Ctrl held: the under key
    // alone, which no binding takes, reaches the agent through the overlay's keyboard.
    ASSERT_NO_FATAL_FAILURE(focus("floatFront"));
    const std::size_t moves = linesSaying(moved);
    ASSERT_TRUE(keyboard.type("+LCTL @80 +LALT @80 -LALT @80 +LALT @80 -LALT @80 -LCTL"));
    ASSERT_NO_FATAL_FAILURE(expectLogLine("Kivrel agent:    persistent selection starts", 0));
    ASSERT_TRUE(keyboard.type("@300 +AB10 -AB10"));
    ASSERT_NO_FATAL_FAILURE(expectLogLine(moved, moves)) << "the under key alone";
    ASSERT_TRUE(keyboard.type("@300 +RTRN -RTRN"));
    EXPECT_TRUE(waitFor([&] { return focusedTitle() == "back" && !agentWindowShows(); }))
        << "focused: " << focusedTitle() << "; " << log();
}

INSTANTIATE_TEST_SUITE_P(Layouts, SwayLayoutTest,
                         ::testing::Values(LayoutRow{"de", "German", "minus"},
                                           LayoutRow{"us", "English (US)", "slash"}),
                         [](const ::testing::TestParamInfo<LayoutRow>& param) {
                             return std::string(param.param.layout);
                         });

}  // namespace
}  // namespace kivrel::test
