// Kivrel's pane in the settings host, beside the agent on the simulated desktop.
#include <gtest/gtest.h>

#include "base/ColorArchive.h"
#include "base/Constants.h"
#include "model/CommandTable.h"
#include "sim/SimPaneSession.h"

namespace kivrel {
namespace {

using Pane = TBXKivrelPreferencePane;
// This must be the path the simulated session loads the pane from: the restart test changes the
// version of the bundle found here and expects the launcher inside it.
constexpr char kPane[] = "/home/user/.local/share/kivrel/PreferencePanes/Kivrel.prefPane";

// Each write is synchronized at once, so a pane opened or told to reload right afterwards finds
// it. Nothing tells an open pane about the write; a test that needs it seen has to cause the
// reading itself.
void store(SimPaneSession& p, const std::string& key, std::optional<Value> value) {
    p.preferences.setValue(key, std::move(value), TBXKVAppID);
    p.preferences.synchronize(TBXKVAppID);
}

/// A user who has used Kivrel before: the pane does not start the agent by itself.
void usedBefore(SimPaneSession& p) {
    // This key decides: the first-opening test clears it alone, leaves the tutorial marked as
    // done, and the pane then starts the agent.
    store(p, TBXFirstLaunch, Value::date({800000000}));
    store(p, TBXTutorialDone, Value::boolean(true));
}

/// The agent says it runs, with that build.
void agentAnnounces(SimPaneSession& p, std::int32_t build) {
    // Only the notice is sent; no agent is started by it. A test can therefore make the pane
    // believe in a running agent of any build, while the list of launched programs stays empty.
    SimDistributedNotifications(p.agent.bus, "KivrelAgent")
        .post({TBXKVAgentLaunched,
               std::string(TBXKVAgentID),
               {{TBXKVAgentVersion, Value::integer(build)}}});
}

// Set-up stores the settings of an earlier user but does not open the pane. Each test opens it,
// and can change settings before that, as the first-opening test must.
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override { usedBefore(p); }
    void store(const std::string& key, std::optional<Value> value) {
        // The qualification is needed: the member of the same name hides the free function, and an
        // unqualified call would find only the member, which takes two arguments.
        kivrel::store(p, key, std::move(value));
    }
    // Counts run over the whole session and are never reset, so a test that repeats an action has
    // to expect the sum.
    std::size_t posted(const std::string& name) const { return p.agent.bus.count(name); }
    std::size_t agentLaunches() const { return p.agent.workspace.launched().size(); }

    SimPaneSession p;
};

TEST_F(PaneTest, AFirstOpeningStopsThenStartsTheAgentAndShowsItRunning) {
    store(TBXFirstLaunch, std::nullopt);
    p.openPane();
    ASSERT_TRUE(p.pane);
    // The start waits for a turn of the run loop. Before advance(0) the pane is already open but
    // has no word from the agent, and the button must not promise one.
    EXPECT_FALSE(p.view.buttonOn);  // until the agent says it runs
    p.advance(0);
    EXPECT_EQ(posted(TBXKVPrefPaneLaunched), 1u);
    EXPECT_EQ(posted(TBXKVAgentShouldTerminate), 1u);  // nobody answers: none ran
    // Comparing the whole list also rules out a second launch.
    EXPECT_EQ(p.agent.workspace.launched(), std::vector<std::string>{SimPaneSession::kAgentBundle});
    EXPECT_TRUE(p.agent.agentRunning());
    EXPECT_TRUE(p.view.buttonOn);
    EXPECT_EQ(p.view.status, "Kivrel Enabled");
    EXPECT_FALSE(p.view.statusAlarming);
    EXPECT_EQ(p.view.appName, "KivrelAgent");  // the simulated bundles all answer alike
    EXPECT_EQ(p.view.version, "Version  (1)");
    EXPECT_EQ(p.help.registrations, 1);
}

// The button sends requests and the display follows the agent's own notices, so each click needs a
// turn of the run loop before the status may be checked. After the stop the agent must also be
// gone from the login items, or it would come back with the next session.
TEST_F(PaneTest, TheButtonStopsAndStartsTheAgentAndTheStatusFollowsItsNotices) {
    p.openPane();
    EXPECT_FALSE(p.view.buttonOn);
    EXPECT_EQ(p.view.status, "Kivrel Disabled");
    EXPECT_TRUE(p.view.statusAlarming);

    p.clickAgentButton();  // on
    p.advance(0);
    EXPECT_TRUE(p.agent.agentRunning());
    EXPECT_EQ(p.view.status, "Kivrel Enabled");
    // Starting while it runs starts nothing and answers yes.
    EXPECT_TRUE(p.pane->startAgent());
    EXPECT_EQ(agentLaunches(), 1u);

    p.clickAgentButton();  // off: a request; the display waits for the agent's answer
    EXPECT_EQ(posted(TBXKVAgentShouldTerminate), 1u);
    p.advance(0.1);
    EXPECT_FALSE(p.agent.agentRunning());
    EXPECT_EQ(posted(TBXKVAgentIsTerminating), 1u);
    EXPECT_FALSE(p.view.buttonOn);
    EXPECT_EQ(p.view.status, "Kivrel Disabled");
    EXPECT_TRUE(p.agent.loginItems.items().empty());  // no longer started with the session

    p.clickAgentButton();  // on again
    p.advance(0);
    EXPECT_TRUE(p.agent.agentRunning());
    // One launch for each click that switched it on; the extra startAgent in between added none.
    EXPECT_EQ(agentLaunches(), 2u);
    EXPECT_TRUE(p.view.buttonOn);
}

// Both notices have the same name and the same poster; only the object, the pane's or the agent's
// identifier, tells them apart. The new key code 3 is already stored before the first one, so the
// old 124 still showing proves that the notice was ignored.
TEST_F(PaneTest, OnlyTheAgentsChangeNoticesReloadTheForm) {
    p.openPane();
    store(TBXRightPref, assignmentForKeyCode(3));
    SimDistributedNotifications other(p.agent.bus, "Other");
    other.post({TBXKVPrefsChanged, std::string(TBXKVAppID), {}});  // the pane's own kind
    EXPECT_EQ(p.pane->keyCodes()[1], 124);
    other.post({TBXKVPrefsChanged, std::string(TBXKVAgentID), {}});
    EXPECT_EQ(p.pane->keyCodes()[1], 3);
}

TEST_F(PaneTest, LeavingWithTwoEqualMovementKeysAsksFirst) {
    p.openPane();
    EXPECT_EQ(p.closePane(), Pane::NSUnselectNow);  // no conflict: no question
    EXPECT_TRUE(p.agent.alerts.shown().empty());

    store(TBXUpPref, assignmentForKeyCode(124));  // up and right both on the right arrow
    // The stored conflict has to be read into the form first, because a write alone does not reach
    // an open pane.
    p.pane->readUserPrefs();
    // Answers are queued before the question is asked, since closePane asks and evaluates within
    // one call. The second button is "Cancel".
    p.agent.alerts.answerNext({kAlertSecondButtonReturn, false});
    EXPECT_EQ(p.closePane(), Pane::NSUnselectCancel);
    // The question, then on the keys tab the sheet about the conflicts.
    ASSERT_EQ(p.agent.alerts.shown().size(), 2u);
    const AlertRequest& alert = p.agent.alerts.shown()[0];
    EXPECT_EQ(alert.message, "Quit while key conflicts exist?");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Quit", "Cancel"}));
    EXPECT_EQ(alert.helpAnchor, std::optional<std::string>("closeDialog"));
    EXPECT_EQ(p.view.selected, Pane::kKeysTab);
    EXPECT_EQ(p.agent.alerts.shown()[1].message, "There are conflicts with the marked keys.");
    EXPECT_TRUE(p.agent.alerts.answerSheet());

    // Now "Quit": leaving goes through although the conflict still exists, and the agent is told
    // once that the settings changed.
    p.agent.alerts.answerNext({kAlertFirstButtonReturn, false});
    const std::size_t notices = p.agent.bus.count(TBXKVPrefsChanged);
    EXPECT_EQ(p.closePane(), Pane::NSUnselectNow);
    EXPECT_EQ(p.view.whitened, 1);  // left from the keys tab
    EXPECT_EQ(p.agent.bus.count(TBXKVPrefsChanged), notices + 1);
}

TEST_F(PaneTest, TheColourPanelSitsBesideTheWindow) {
    p.host.frame = {100, 200, 600, 400};
    p.host.panelHeight = 300;
    p.openPane();
    // The panel goes 10 points to the right of the window and level with its middle: 100 + 600 +
    // 10 = 710, and 200 + (400 - 300) / 2 = 250.
    EXPECT_EQ(p.host.panelOrigin, (Point{710, 250}));
    // The colour well opens that very panel, there, with the well's colour; a colour
    // chosen in it is stored, a cancelled panel stores nothing.
    const Color red{1, 0, 0, 1};
    // An empty choice plays the cancelled panel.
    p.host.chosenColor = std::nullopt;
    p.pane->chooseOverlayColor(red);
    EXPECT_EQ(p.host.shownAt, (Point{710, 250}));
    EXPECT_EQ(p.host.shownWith, red);
    p.preferences.synchronize(TBXKVAppID);
    const std::optional<Value> before = p.stored(TBXOverlayColor);
    p.host.chosenColor = Color{0, 0.5f, 0, 1};
    p.pane->chooseOverlayColor(red);
    EXPECT_NE(p.stored(TBXOverlayColor), before);
    EXPECT_EQ(p.stored(TBXOverlayColor), Value::data(ColorArchive::archive(Color{0, 0.5f, 0, 1})));
}

TEST_F(PaneTest, HelpButtonsOpenTheirTopicsAndStaleRegistrationsAreDropped) {
    p.openPane();
    const std::pair<int, const char*> topics[] = {
        {0, "activate"}, {3, "updates"}, {7, "alerts"}, {10, "other"}, {12, "access"}};
    for (const auto& [tag, anchor] : topics) {
        p.pane->displayHelp(tag);
        EXPECT_EQ(p.help.opened.back(), std::string("Kivrel Help#") + anchor) << tag;
    }
    // Five topics were opened without another registration, so an entry that names the right book
    // is left alone.
    EXPECT_EQ(p.help.registrations, 1);  // at view load; registered since

    // Another book registered under the pane's name: dropped, then registered anew.
    p.preferences.setValue(
        Pane::kRegisteredBooks,
        Value::dictionary(
            {{TBXKVAppID, Value::array({Value::dictionary({{"id", Value::string("Old")}})})},
             {"org.other", Value::array({})}}),
        Pane::kHelpDomain);
    // The help call itself finds the wrong book name, so the repair needs no reopening of the
    // pane.
    p.pane->displayHelp(7);
    EXPECT_EQ(p.help.registrations, 2);
    EXPECT_EQ(p.help.opened.back(), "Kivrel Help#alerts");
    auto books = p.preferences.copyValue(Pane::kRegisteredBooks, Pane::kHelpDomain);
    ASSERT_TRUE(books && books->asDictionary());
    // The registered books of all applications share one dictionary. The pane may replace only its
    // own entry; writing back a dictionary with just that entry would lose the other
    // application's.
    EXPECT_EQ(books->asDictionary()->count("org.other"), 1u);
    const Value& mine = books->asDictionary()->at(TBXKVAppID);
    EXPECT_EQ(*mine.asArray()->at(0).asDictionary()->at("id").asString(), "Kivrel Help");
}

// An unknown tab name must change nothing: no other tab, no host brought forward, only a beep. The
// stored key code 7 stays unread until the valid request, which is how the test tells that the
// form was loaded again.
TEST_F(PaneTest, TabRequestsSelectTheTabAndBringTheHostForwardOrBeep) {
    p.openPane();
    store(TBXDownPref, assignmentForKeyCode(7));
    SimDistributedNotifications agent(p.agent.bus, "KivrelAgent");
    agent.post({TBXPrefPaneToTab, std::string("nonsense"), {}});
    EXPECT_EQ(p.agent.sound.beeps(), 1);
    EXPECT_EQ(p.view.selected, Pane::kGeneralTab);
    EXPECT_EQ(p.host.activations, 0);

    agent.post({TBXPrefPaneToTab, std::string("keys"), {}});
    EXPECT_EQ(p.view.selected, Pane::kKeysTab);
    EXPECT_EQ(p.host.activations, 1);
    EXPECT_EQ(p.pane->keyCodes()[2], 7);  // the form was read again
}

TEST_F(PaneTest, HelpPageLinksAndWebButtonsGoToTheBrowserWhenThePageAnswers) {
    p.openPane();
    // True lets the help view load the page itself; false means the address was handed on and the
    // view must not follow it.
    EXPECT_TRUE(p.pane->webViewDidStartProvisionalLoad("file:///help/index.html#keys"));
    // The page's answer has to be set up first, because the pane asks for it before it opens the
    // browser.
    p.agent.web.setStatus("https://kivrel.org/faq", 200);
    EXPECT_FALSE(p.pane->webViewDidStartProvisionalLoad("https://kivrel.org/faq"));
    EXPECT_EQ(p.agent.workspace.opened().back(), "https://kivrel.org/faq");

    p.pane->feedback();  // the simulated page does not answer: a sheet, nothing opened
    EXPECT_EQ(p.agent.workspace.opened().back(), "https://kivrel.org/faq");
    ASSERT_EQ(p.agent.alerts.sheetsUp(), 1u);
    EXPECT_EQ(p.agent.alerts.shown().back().message, "The web page is unavailable");
    EXPECT_TRUE(p.agent.alerts.answerSheet());
}

// A request sent while no agent runs would reach nobody. The pane therefore starts the agent,
// remembers the wish, and posts it when the agent announces itself. The wish is used up by that,
// so a later announcement does not open the tutorial again.
TEST_F(PaneTest, TheTutorialButtonStartsTheAgentFirstAndAsksOnce) {
    p.openPane();
    ASSERT_FALSE(p.agent.agentRunning());
    p.pane->runTutorial();
    EXPECT_EQ(p.agent.bus.count(TBXKVRunTutorial), 0u);
    p.advance(0);
    EXPECT_TRUE(p.agent.agentRunning());
    EXPECT_EQ(p.agent.bus.count(TBXKVRunTutorial), 1u);
    EXPECT_TRUE(p.agent.tutorial.isOpen());
    // Later announcements of the agent ask for nothing more.
    agentAnnounces(p, 1);
    EXPECT_EQ(p.agent.bus.count(TBXKVRunTutorial), 1u);
    // With the agent running, the button asks at once.
    p.pane->runTutorial();
    EXPECT_EQ(p.agent.bus.count(TBXKVRunTutorial), 2u);
}

TEST_F(PaneTest, SuppressedAlertsStayAwayAndATickedBoxSilencesThem) {
    p.openPane();
    // The second value is the ticked box. It takes effect when the sheet is answered, not when it
    // is shown.
    p.agent.alerts.answerNext({kAlertFirstButtonReturn, true});
    p.pane->displayAlertwitheMessage("Key taken", "", std::string("suppressHotkeysTakenAlert"),
                                     std::string("alerts"));
    EXPECT_EQ(p.agent.alerts.sheetsUp(), 1u);  // the caller went on meanwhile
    EXPECT_TRUE(p.agent.alerts.answerSheet());
    // The alert's own key serves as the setting, so silencing one alert leaves those with other
    // keys as they were.
    auto stored = p.preferences.copyValue("suppressHotkeysTakenAlert", TBXKVAppID);
    EXPECT_EQ(stored, std::optional<Value>(Value::boolean(true)));
    p.pane->displayAlertwitheMessage("Key taken", "", std::string("suppressHotkeysTakenAlert"),
                                     std::nullopt);
    EXPECT_EQ(p.agent.alerts.sheetsUp(), 0u);
}

// Every case gets a session of its own, since a terminated host would show up in the next one. The
// pane's build is 1: an equal build from the agent is no reason to restart, a larger one is.
TEST(PaneRestartTest, ANewerAgentOrInstalledPaneRestartsTheHost) {
    struct Case {
        const char* what;
        std::function<void(SimPaneSession&)> act;
        bool restarts;
    };
    const Case cases[] = {
        {"the agent's build equals the pane's", [](SimPaneSession& p) { agentAnnounces(p, 1); },
         false},
        {"the agent's build is larger", [](SimPaneSession& p) { agentAnnounces(p, 2); }, true},
        {"a newer pane on disk, on the next turn",
         [](SimPaneSession& p) {
             p.agent.bundles.setInfoValue(kPane, "CFBundleVersion", Value::string("5"));
             p.pane->mainViewDidLoad();
             // The restart must wait for the run loop, so that the host is not ended while the
             // pane's view is still loading.
             EXPECT_FALSE(p.host.terminated);  // not yet
             p.advance(0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimPaneSession p;
        // No fixture does this here. Without it the pane would start the agent by itself, as on a
        // first opening.
        usedBefore(p);
        p.openPane();
        c.act(p);
        EXPECT_EQ(p.host.terminated, c.restarts);
        if (c.restarts) {
            ASSERT_EQ(p.application.launches().size(), 1u);
            EXPECT_EQ(p.application.launches()[0].program,
                      std::string(kPane) + "/Contents/Resources/launcher");
            EXPECT_EQ(p.application.launches()[0].arguments,
                      (std::vector<std::string>{kPane, "No"}));
        } else {
            EXPECT_TRUE(p.application.launches().empty());
            // No agent was launched in this case; the button is on only because the notice said
            // that one runs.
            EXPECT_TRUE(p.view.buttonOn);
        }
    }
}

}  // namespace
}  // namespace kivrel
