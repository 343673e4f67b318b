// The guide that leads the user to switch on access for assistive software.
#include "SessionFixture.h"

namespace kivrel {
namespace {

using namespace test;

// The window and process the tests move, bring forward or kill to stand for the settings host; the
// guide's highlight is expected to track this window.
constexpr std::uint32_t kHostWindow = SimSystemPreferences::kWindow;
constexpr std::int32_t kHost = SimSystemPreferences::kPid;
constexpr char kUniversalAccess[] = "/System/Library/PreferencePanes/UniversalAccessPref.prefPane";

/// The agent launched with access off; the guide's alert gets the answers given.
class AccessGuideTest : public SessionTest {
protected:
    // Access goes off and the answers are queued before the launch because the launch itself
    // raises the alert. Answers are queued in order, so a test that expects two alerts passes two.
    void launchWithAccessOff(std::vector<int> answers) {
        s.accessibility.setEnabled(false);
        for (int answer : answers) s.alerts.answerNext({answer, false});
        s.launchApplication();
    }
    /// The user ticks the checkbox; the next polling step sees it.
    void tickTheCheckbox() {
        s.accessibility.setEnabled(true);
        // The guide learns of the change by polling, so the clock moves one whole interval and a
        // step is sure to fall due.
        s.advance(TBXAXAPIEnabler::kPollInterval);
    }
    /// The Universal Access window in Kivrel's bottom-left space.
    Rect universalAccessFrame() {
        // Window bounds count y down from the top, while the highlight's frame counts up from the
        // bottom, so y is flipped around the screen height: a window at y 200, 400 high, on a
        // screen 900 high gives 900 - 200 - 400 = 300. The window must exist, as the lookup is
        // dereferenced unchecked.
        const Rect& b = s.desktop.window(kHostWindow)->info.bounds;
        return {b.x, s.desktop.mainScreenHeight() - b.y - b.height, b.width, b.height};
    }
    // Counts matching lines over the whole trace, so the result is a total since the session
    // began.
    int tutorialRequests() {
        int n = 0;
        for (const std::string& line : s.trace.lines())
            if (line.find("notification \"Kivrel Should Run Tutorial\"") != std::string::npos) ++n;
        return n;
    }
};

TEST_F(AccessGuideTest, WithAccessOnNothingIsAsked) {
    s.launchApplication();
    activate();
    tap(vk::RightArrow);
    releaseModifiers();  // the snap checks for access
    s.advance(1);
    EXPECT_TRUE(s.alerts.shown().empty());
    EXPECT_FALSE(s.accessGuide->isPolling());
    EXPECT_FALSE(s.systemPreferences.isRunning());
}

TEST_F(AccessGuideTest, TheAlertNamesTheAgentAndQuitEndsIt) {
    launchWithAccessOff({kAlertSecondButtonReturn});
    ASSERT_EQ(s.alerts.shown().size(), 1u);
    const AlertRequest& alert = s.alerts.shown()[0];
    EXPECT_EQ(alert.message, "Enable Access for Assistive Devices.");
    // Only the first line of the text is compared; what follows the line break is free to change.
    EXPECT_EQ(alert.information.substr(0, alert.information.find('\n')),
              "KivrelAgent needs Universal Access activated to work properly.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Open System Preferences", "Quit"}));
    s.advance(0.1);
    EXPECT_FALSE(s.agentRunning());
    EXPECT_FALSE(s.systemPreferences.isRunning());
}

TEST_F(AccessGuideTest, TheHighlightFollowsTheUniversalAccessWindowWhileItIsInFront) {
    launchWithAccessOff({kAlertFirstButtonReturn});
    EXPECT_EQ(s.workspace.opened(), std::vector<std::string>{kUniversalAccess});
    ASSERT_EQ(s.systemPreferences.paneShown(), "Universal Access");
    // Top-left (100, 50), 400 high, on a screen 900 high: 450 from the bottom.
    EXPECT_EQ(s.highlight.frame(), (Rect{100, 450, 668, 400}));
    EXPECT_TRUE(s.highlight.isVisible());
    EXPECT_TRUE(s.accessGuide->isShown());
    EXPECT_EQ(s.highlight.timesOrderedFront(), 1);

    struct Case {
        const char* what;
        std::function<void()> act;
        bool visible;
        int fadeIns;  // times the highlight was brought on screen so far
    };
    // The cases share one session and run in order, each starting from the state the one before
    // left. That is why fadeIns is a running total: it stays at 1 through the move and the pane
    // change, and reaches 2 only on the return.
    const Case cases[] = {
        {"the window moves: the highlight follows without a new fade",
         [&] {
             s.moveWindow(kHostWindow, {300, 200, 668, 400});
         },
         true, 1},
        {"another pane", [&] { s.systemPreferences.showPane("Displays"); }, false, 1},
        {"back to Universal Access: one fade in",
         [&] { s.systemPreferences.showPane("Universal Access"); }, true, 2},
        {"another application in front", [&] { s.desktop.bringApplicationForward(503, false); },
         false, 2},
        {"the settings host in front again",
         [&] { s.desktop.bringApplicationForward(kHost, false); }, true, 3},
    };
    for (const Case& c : cases) {
        c.act();
        s.advance(TBXAXAPIEnabler::kPollInterval);
        EXPECT_EQ(s.highlight.isVisible(), c.visible) << c.what;
        EXPECT_EQ(s.accessGuide->isShown(), c.visible) << c.what;
        EXPECT_EQ(s.highlight.timesOrderedFront(), c.fadeIns) << c.what;
        if (c.visible) {
            EXPECT_EQ(s.highlight.frame(), universalAccessFrame()) << c.what;
        }
    }
    // Spelled out in numbers so the result does not rest on universalAccessFrame alone: the window
    // moved in the first case has kept its place through every hide and show since.
    EXPECT_EQ(s.highlight.frame(), (Rect{300, 200, 668, 400}));
}

TEST_F(AccessGuideTest, FadesRunAlongsideTheKeysAndPolling) {
    launchWithAccessOff({kAlertFirstButtonReturn});
    // The highlight is already on screen here but fully transparent; its alpha rises only as the
    // simulated clock advances.
    EXPECT_EQ(s.highlight.alpha(), 0);
    s.advance(TBXAXAPIEnabler::kFadeDuration / 2);
    // Halfway through, alpha should be near 0.5; the wide band allows for a fade that advances in
    // steps.
    EXPECT_GT(s.highlight.alpha(), 0.3);
    EXPECT_LT(s.highlight.alpha(), 0.7);
    // A selection meanwhile works as ever.
    activate();
    EXPECT_TRUE(controller().currentlyActive());
    // The move comes while the modifiers are still held, so the poll has to follow the window in
    // the middle of a selection.
    s.moveWindow(kHostWindow, {0, 0, 668, 400});
    s.advance(TBXAXAPIEnabler::kPollInterval);
    EXPECT_EQ(s.highlight.frame(), universalAccessFrame());
    releaseModifiers();
    s.advance(TBXAXAPIEnabler::kFadeDuration);
    EXPECT_EQ(s.highlight.alpha(), 1);

    tickTheCheckbox();
    EXPECT_TRUE(s.highlight.isVisible());  // fading out
    // One step beyond the duration leaves room for the last step, after which the highlight must
    // be off screen as well as transparent.
    s.advance(TBXAXAPIEnabler::kFadeDuration + TBXAXAPIEnabler::kFadeStep);
    EXPECT_EQ(s.highlight.alpha(), 0);
    EXPECT_FALSE(s.highlight.isVisible());
}

struct ReturnCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* what;
    bool paneOpen;
    bool systemPaneInstalled;
    // Empty stands for a preference that was never stored, as opposed to one stored as true.
    std::optional<Value> tutorialWasClosed;
    std::vector<std::string> opened;  // after the Universal Access pane
    bool hostRuns;
    int tutorialRequests;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReturnCase; failures then show the case's name, not its raw bytes.
void PrintTo(const ReturnCase& c, std::ostream* out) {
    *out << c.what;
}

class AccessGuideReturnTest : public AccessGuideTest,
                              public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(AccessGuideReturnTest, TickingReturnsToKivrelsPaneWhenItWasOpen) {
    const ReturnCase& c = GetParam();
    // Preferences, installed files and the open pane are all set up before the launch, so the
    // guide meets them as already there.
    MemoryPreferences pane(s.store);
    pane.setValue(TBXTutorialDone, c.tutorialWasClosed, TBXKVAppID);
    pane.synchronize(TBXKVAppID);
    if (c.systemPaneInstalled) s.bundles.addFile(SimulatedSession::kSystemPane);
    if (c.paneOpen) s.systemPreferences.openPane(SimBundles::kInstalledPane);
    // Taken after the setup, so a pane opened there is not counted as the guide's doing.
    const std::size_t before = s.workspace.opened().size();

    launchWithAccessOff({kAlertFirstButtonReturn});
    EXPECT_EQ(s.accessGuide->KVPrefPaneOpen(), c.paneOpen);
    s.advance(0.5);
    tickTheCheckbox();
    EXPECT_FALSE(s.accessGuide->isPolling());
    const std::vector<std::string>& all = s.workspace.opened();
    // Guards the range below: the extra 1 skips the Universal Access pane, and with nothing newly
    // opened the start would lie past the end.
    ASSERT_GT(all.size(), before);
    EXPECT_EQ(std::vector<std::string>(all.begin() + before + 1, all.end()), c.opened);
    EXPECT_EQ(s.systemPreferences.isRunning(), c.hostRuns);
    EXPECT_EQ(tutorialRequests(), c.tutorialRequests);
    EXPECT_EQ(stored(TBXFirstLaunch).has_value(), c.tutorialRequests == 1);
    EXPECT_EQ(s.tutorial.isOpen(), c.tutorialRequests == 1);
    if (c.paneOpen) {
        EXPECT_EQ(s.systemPreferences.paneShown(), "Kivrel");
    }
    // Polling has ended: nothing more happens.
    s.advance(TBXAXAPIEnabler::kFadeDuration + TBXAXAPIEnabler::kFadeStep);
    // Counted once the fade has run out, so its steps cannot add lines; any later line would
    // betray a timer still running.
    const std::size_t lines = s.trace.lines().size();
    s.advance(1);
    EXPECT_EQ(s.trace.lines().size(), lines);
}

const std::string kUserPane = SimBundles::kInstalledPane;
const std::string kSystemPane = SimulatedSession::kSystemPane;
// The tutorial is requested only where Kivrel's pane was open and the tutorial never closed. In
// the third case the user's pane is open, yet the system one is reopened because it is installed.
INSTANTIATE_TEST_SUITE_P(
    AccessGuide, AccessGuideReturnTest,
    ::testing::Values(
        ReturnCase{"PaneOpenTutorialNeverClosed", true, false, std::nullopt, {kUserPane}, true, 1},
        ReturnCase{
            "PaneOpenTutorialClosed", true, false, Value::boolean(true), {kUserPane}, true, 0},
        ReturnCase{"PaneInstalledForTheSystem", true, true, std::nullopt, {kSystemPane}, true, 1},
        ReturnCase{"PaneNotOpenTheHostQuits", false, false, std::nullopt, {}, false, 0}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(AccessGuideTest, FailuresOfTheHostLeaveTheGuideAsTheySay) {
    // The Universal Access pane cannot be opened: no polling; asked again next time.
    s.workspace.refuseToOpen(kUniversalAccess);
    // The first answer serves the launch, the second the alert raised again by the snap.
    launchWithAccessOff({kAlertFirstButtonReturn, kAlertFirstButtonReturn});
    EXPECT_FALSE(s.accessGuide->isPolling());
    EXPECT_FALSE(s.highlight.isVisible());
    activate();
    releaseModifiers();  // the snap needs access
    EXPECT_EQ(s.alerts.shown().size(), 2u);
}

TEST_F(AccessGuideTest, TheHighlightStaysWhenTheHostQuitsAndPollingGoesOn) {
    launchWithAccessOff({kAlertFirstButtonReturn});
    s.advance(1);
    ASSERT_TRUE(s.highlight.isVisible());
    s.processes.killProcess(kHost);
    s.advance(1);
    EXPECT_TRUE(s.highlight.isVisible());
    EXPECT_TRUE(s.accessGuide->isPolling());
    // Asking again while it polls shows the alert again but keeps one chain of steps.
    s.alerts.answerNext({kAlertFirstButtonReturn, false});
    s.accessGuide->enableAPI();
    EXPECT_EQ(s.alerts.shown().size(), 2u);
    // A single tick must end the polling even though access was asked for twice; a second chain of
    // steps would outlive it.
    tickTheCheckbox();
    EXPECT_FALSE(s.accessGuide->isPolling());
    s.advance(1);
    EXPECT_FALSE(s.highlight.isVisible());
}

}  // namespace
}  // namespace kivrel
