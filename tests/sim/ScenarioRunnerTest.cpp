// kivrel-sim: scenario files in, traces out.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>

#include "apps/sim/ScenarioRunner.h"

namespace kivrel {
namespace {

// Feeds JSON scenarios to ScenarioRunner and checks the text trace it writes to its output stream,
// or the problem it reports. Whole traces are compared with recorded files through run, which
// takes file paths and returns an exit code; scenarios written in the tests go through
// runScenario, which takes the JSON text and returns a Status that is false on failure. readFile
// loads a recorded trace and gives an empty string for a file it cannot open, so a missing
// recording shows up as a mismatch. expectTraceHas looks for chosen fragments in order and lets
// other output stand between them.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs the scenario and expects the lines in its trace in this order.
void expectTraceHas(const std::string& scenario, std::initializer_list<const char*> lines) {
    std::ostringstream out, err;
    ScenarioRunner runner(out, err);
    // A fatal failure leaves this helper but not the test that called it, so statements after the
    // call still run. The error stream is printed as the reason.
    ASSERT_TRUE(runner.runScenario(scenario)) << err.str();
    const std::string trace = out.str();
    std::size_t from = 0;
    for (const char* expected : lines) {
        // Searches from the end of the last match, so fragments must follow each other without
        // overlap, and one that is listed twice must occur twice.
        const std::size_t at = trace.find(expected, from);
        // The whole trace goes into the message, since a fragment may be present but in the wrong
        // place.
        ASSERT_NE(at, std::string::npos) << "not found in order: " << expected << "\n" << trace;
        from = at + std::string(expected).size();
    }
}

TEST(ScenarioRunner, ReproducesTheRecordedTraces) {
    // snap: a window that moves under the selection: the overlay follows it and stays on
    // it through a key that moves nothing (Space, a beep), and the snap brings its whole
    // application forward because its frame no longer matches the snapshot's.
    // double-tap: persistent selections ended by Escape (a key that is no command beeps
    // and goes nowhere), by a third tap and by a minute without a key.
    for (const char* name : {"snap-scenario", "double-tap-scenario"}) {
        std::ostringstream out, err;
        ScenarioRunner runner(out, err);
        const std::string base = std::string(KIVREL_TEST_DATA) + "/" + name;
        EXPECT_EQ(runner.run({base + ".json"}), 0) << name << err.str();
        // Compared in full, so a change to the wording, order or times of the trace means the
        // recorded files must change with it.
        EXPECT_EQ(out.str(), readFile(base + ".trace")) << name;
    }
}

TEST(ScenarioRunner, SettingsAlertsAndNotificationsAppearInTheTrace) {
    // Bounds count y from the other end of the screen than the trace does: on a screen 900 high, y
    // = 10 with height 300 is traced as 900 - 10 - 300 = 590. Window 1 is alone, so the keys have
    // nowhere to move the selection and the trace has a beep. The timeline never lets go of ctrl
    // and alt; shift joins them, and the window comes forward before the settings notification.
    // The last step is the 9300 idle seconds that bring the reminder, whose answer opens the pane
    // as window 801 in front of window 1.
    const std::string scenario = R"({
      "windows": [{"number": 1, "pid": 7, "owner": "Mail", "title": "Inbox", "bounds": [10, 10, 400, 300]}],
      "settings": {"hideHUD": true, "moveUnderHotKey": {"keycode": "12"}},
      "alertAnswers": [{"button": 1001}],
      "timeline": [
        {"modifiers": ["ctrl", "alt"]},
        {"key": "q"},
        {"keyDown": "right"},
        {"modifiers": ["ctrl", "alt", "shift"]},
        {"setting": "Beep", "value": false},
        {"advance": 9300}
      ]
    })";
    expectTraceHas(
        scenario, {"overlay (10, 590, 400, 300) level 4, no panel", "selection 1 \"Inbox\"", "beep",
                   "front: window 1 \"Inbox\" (Mail)", "overlay hidden",
                   "notification \"Kivrel Preferences Changed\" from Kivrel",
                   "alert \"Kivrel to Mission Control.\" answered 1001",
                   "open /home/user/.local/share/kivrel/PreferencePanes/Kivrel.prefPane",
                   "front: all windows of System Preferences, application System Preferences "
                   "active",
                   "end: windows front to back 801 1; active application System Preferences"});
}

TEST(ScenarioRunner, TheTutorialAndTheCaptureRunFromAScenario) {
    // The save panel answers are used in order: the screenshot panel takes the cancel and the
    // window information panel the path, so cancelling the first does not stop the second. The
    // capture comes after the tutorial has closed, and the selection is then on the Mail window
    // again.
    const std::string scenario = R"({
      "windows": [{"number": 1, "pid": 7, "owner": "Mail", "title": "Inbox", "bounds": [10, 10, 400, 300]}],
      "settings": {"Debug": true},
      "savePanelAnswers": [{"cancel": true, "directory": "/tmp"}, {"path": "/tmp/windows.txt"}],
      "timeline": [
        {"post": "Kivrel Should Run Tutorial"},
        {"modifiers": ["ctrl", "alt"]},
        {"key": "right"},
        {"modifiers": []},
        {"closeTutorial": true},
        {"modifiers": ["ctrl", "alt"]},
        {"key": "s"}
      ]
    })";
    expectTraceHas(
        scenario,
        {"tutorial opened", "tutorial hint 1 shown", "tutorial hint 2 shown",
         "front: window 902 \"Kivrel Tutorial 2\" (Kivrel)", "tutorial closed",
         "save panel \"Save Kivrel Debugging Screenshot\" answered cancel",
         "save panel \"Save Kivrel Debugging Window Information\" answered /tmp/windows.txt",
         "front: window 1 \"Inbox\" (Mail)"});
    std::ostringstream out, err;
    ScenarioRunner runner(out, err);
    // Closing a tutorial that was never opened is an error in the scenario, not a step without
    // effect.
    EXPECT_FALSE(runner.runScenario(R"({"windows": [], "timeline": [{"closeTutorial": true}]})"));
    // A number where a path string belongs is refused, although no timeline step would ever use
    // the answer.
    EXPECT_FALSE(runner.runScenario(R"({"windows": [], "savePanelAnswers": [{"path": 3}]})"));
}

TEST(ScenarioRunner, TheAccessGuideRunsFromAScenario) {
    // The steps of 0.1 seconds put the changes at 0.1, 0.2, 0.3 and 0.4, and the trace shows the
    // agent's response 0.01 later: hidden at 0.110 for another pane, shown at 0.210, moved at
    // 0.310, quit at 0.410. The moved window has y = 100 and height 400, so the highlight is at
    // 900 - 100 - 400 = 400. A change to the polling time shifts these stamps.
    const std::string scenario = R"({
      "windows": [{"number": 1, "pid": 7, "owner": "Mail", "title": "Inbox", "bounds": [10, 10, 400, 300]}],
      "accessibility": false,
      "timeline": [
        {"modifiers": ["ctrl", "alt"]}, {"modifiers": []},
        {"activate": 800}, {"advance": 0.1},
        {"showPane": "Displays"}, {"advance": 0.1},
        {"showPane": "Universal Access"}, {"advance": 0.1},
        {"move": 801, "bounds": [200, 100, 668, 400]}, {"advance": 0.1},
        {"accessibility": true}, {"advance": 1}
      ]
    })";
    expectTraceHas(scenario,
                   {"alert \"Enable Access for Assistive Devices.\" answered 1000",
                    "open /System/Library/PreferencePanes/UniversalAccessPref.prefPane",
                    "highlight shown at {100, 450, 668, 400}",
                    "front: all windows of Mail, application Mail active",
                    "front: all windows of System Preferences, application System Preferences "
                    "active",
                    "0.110 highlight hidden", "0.210 highlight shown at {100, 450, 668, 400}",
                    "0.310 highlight at {200, 400, 668, 400}", "0.410 System Preferences quit",
                    "highlight hidden", "end: windows front to back 1; active application none"});
    std::ostringstream out, err;
    ScenarioRunner runner(out, err);
    // Events that refer to something not there are refused: a pane with System Preferences not
    // open, then a process 9 that does not exist. The last scenario gives a number where a boolean
    // is required.
    EXPECT_FALSE(runner.runScenario(R"({"windows": [], "timeline": [{"showPane": "Displays"}]})"));
    EXPECT_FALSE(runner.runScenario(R"({"windows": [], "timeline": [{"activate": 9}]})"));
    EXPECT_FALSE(runner.runScenario(R"({"windows": [], "timeline": [{"accessibility": 1}]})"));
}

TEST(ScenarioRunner, DeeplyNestedDocumentsAreRefused) {
    // The brackets are balanced, so the depth is what the parser meets first: 5000 levels inside
    // the timeline array, against a limit of 64.
    std::string deep = R"({"windows": [], "timeline": [)";
    for (int i = 0; i < 5000; ++i) deep += "[";
    for (int i = 0; i < 5000; ++i) deep += "]";
    deep += "]}";
    std::ostringstream out, err;
    Status status = ScenarioRunner(out, err).runScenario(deep);
    EXPECT_NE(status.message().find("nested deeper than 64 levels"), std::string::npos)
        << status.message();
}

TEST(ScenarioRunner, BadScenariosNameTheProblem) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"[", "not valid JSON"},
        {R"({"windows": []})", "has no \"timeline\""},
        {R"({"windows": [], "timeline": [{"jump": 1}]})", "timeline[0]: unknown event"},
        {R"({"windows": [], "timeline": [{"key": "hyper"}]})", "timeline[0]: expected a key name"},
        {R"({"windows": [], "timeline": [{"modifiers": ["meta"]}]})", "unknown modifier"},
        {R"({"windows": [], "timeline": [{"close": 4}]})", "no window 4"},
        {R"({"windows": [{"number": 1}], "timeline": []})", "windows[0]: the window has no \"bounds\""},
        {R"({"windows": [], "alertAnswers": [{"button": 1000, "suppress": "yes"}], "timeline": []})",
         "value of the wrong type"},
        {R"({"windows": [], "timeline": [{"advance": 1e12}]})", "timeline[0]: expected seconds to advance"},
        {R"({"windows": [], "timeline": [{"advance": -1}]})", "timeline[0]: expected seconds to advance"},
    };
    // clang-format on
    for (const auto& [scenario, message] : cases) {
        // Fresh streams and a fresh runner for each row, so the message can come from this
        // scenario alone.
        std::ostringstream out, err;
        Status status = ScenarioRunner(out, err).runScenario(scenario);
        // Not fatal, so one row that fails does not hide the rows after it.
        EXPECT_FALSE(status) << scenario;
        // Matches part of the message. Where a row includes an index such as timeline[0], counted
        // from zero, the position of the faulty entry is checked too.
        EXPECT_NE(status.message().find(message), std::string::npos) << status.message();
    }
}

}  // namespace
}  // namespace kivrel
