// The inactivity reminder and the alert it shows.
#include "SessionFixture.h"

namespace kivrel {
namespace {

using namespace test;
using ReminderTest = SessionTest;

// Runs the agent against a simulated desktop and clock to pin down when its inactivity reminder
// appears, what the alert says and what follows from each answer. An answer is queued with
// answerNext before the alert is due, advance moves the clock, and the recorded alerts, opened
// addresses, process counters and bus are read afterwards. A callback given to setWhileShown runs
// while an alert is up, so a test can act in the middle of the modal call. The reminder falls due
// after 9300 idle seconds, which is 31 heartbeats of 300. Later tests call
// displayAlertwitheMessage, feedback and displayHelp directly instead of waiting for the clock.
TEST_F(ReminderTest, RemindsAnIdleUserOfTheKeys) {
    s.setSetting(TBXUnderPref, assignmentForKeyCode(vk::Q));
    s.advance(9000);
    EXPECT_TRUE(s.alerts.shown().empty());
    s.advance(300);
    // Fatal on purpose: the next line indexes the first alert, which must exist.
    ASSERT_EQ(s.alerts.shown().size(), 1u);
    const AlertRequest& alert = s.alerts.shown()[0];
    EXPECT_EQ(alert.message, "Kivrel to Mission Control.");
    EXPECT_EQ(alert.information,
              "Don't forget Kivrel makes it easy to switch between the open windows on your "
              "desktop.\n\nYour current settings are:\n\n\t⌃⌥\tActivate Kivrel.\n\n\t↑\tMove up."
              "\n\t↓\tMove down.\n\t←\tMove left.\n\t→\tMove right.\n\tQ\tSwitch to window below "
              "selection.\n");
    EXPECT_TRUE(alert.showsSuppression);
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"OK", "Preferences"}));
    // No answer was queued for this alert, so it came back as its first button, "OK".
    EXPECT_EQ(s.processes.agentHidden(), 1);  // the first button hides the agent

    // While still idle it comes again 31 heartbeats later.
    s.advance(30 * 300);
    // 30 heartbeats make 9000 seconds, one short of the next reminder.
    EXPECT_EQ(s.alerts.shown().size(), 1u);
    // Queued before the heartbeat that shows the alert, because the answer is taken while advance
    // runs. 1001 is the second button, "Preferences", which opens the pane.
    s.alerts.answerNext({1001, false});
    s.advance(300);
    ASSERT_EQ(s.alerts.shown().size(), 2u);
    EXPECT_EQ(s.workspace.opened(), std::vector<std::string>{controller().pathToPrefPane()});
}

// The idle time adds up to 16000 seconds, well past 9300, but the selection at 8000 starts the
// count again, so the test ends 1300 seconds short of a reminder.
TEST_F(ReminderTest, UsingTheAgentPutsTheReminderOff) {
    s.advance(8000);
    activate();
    releaseModifiers();
    s.advance(8000);
    EXPECT_TRUE(s.alerts.shown().empty());
}

TEST_F(ReminderTest, TickingDoNotShowAgainSilencesIt) {
    s.alerts.answerNext({1000, true});
    s.advance(9300);
    ASSERT_EQ(s.alerts.shown().size(), 1u);
    // Read through a separate preferences object over the same store, so the choice has been saved
    // and is not merely remembered by the running agent.
    EXPECT_EQ(stored(TBXsuppressMissionControl), Value::boolean(true));
    // Another full period of 9300 seconds, after which an unsuppressed reminder would have come a
    // second time.
    s.advance(31 * 300);
    EXPECT_EQ(s.alerts.shown().size(), 1u);
}

TEST_F(ReminderTest, AnAgentOutsideAnInstalledPaneAsksToBeEndedInstead) {
    // The path has to change before the old controller goes and startAgent makes a new one, so
    // that the new agent runs its whole life from the pane under /tmp.
    s.bundles.setMainBundlePath("/tmp/Kivrel.prefPane/Contents/Resources/KivrelAgent.app",
                                "/tmp/Kivrel.prefPane");
    s.controller.reset();
    s.startAgent();
    s.advance(9300);
    EXPECT_TRUE(s.alerts.shown().empty());
    // Posted at the time the alert would have been due, and just once.
    EXPECT_EQ(s.bus.count(TBXKVAgentShouldTerminate), 1u);
}

TEST_F(ReminderTest, WhileTheReminderIsUpNoSelectionComesAndNothingIsRaised) {
    bool inModalMode = false;
    // Runs inside advance(9300) below, while the alert call has not yet returned. It tries a
    // complete selection: modifiers down, an arrow, modifiers up.
    s.alerts.setWhileShown([&](const AlertRequest&) {
        inModalMode = s.runLoop.inModalMode();
        activate();
        tap(vk::RightArrow);
        releaseModifiers();
        EXPECT_FALSE(controller().currentlyActive());
        EXPECT_FALSE(controller().window().isVisible());
    });
    s.advance(9300);
    // Also shows that the callback ran; without an alert its expectations would be skipped
    // silently.
    ASSERT_EQ(s.alerts.shown().size(), 1u);
    EXPECT_TRUE(inModalMode);
    EXPECT_FALSE(s.runLoop.inModalMode());
    // Still the window the fixture put in front: the arrow and the release inside the alert raised
    // nothing.
    EXPECT_EQ(front(), 11u);
    // The arrow went to the active application, as no tap took it.
    EXPECT_EQ(keysReceivedDown(), std::vector<std::uint16_t>{vk::RightArrow});
    // Afterwards the keys work again.
    activate();
    EXPECT_TRUE(controller().currentlyActive());
}

TEST_F(ReminderTest, TheActivationRetryWaitsForTheAnswerAndResumesAfter) {
    // Closes the fixture's four windows, so that the activation finds nothing to select and falls
    // into its retry.
    for (std::uint32_t w : {11u, 21u, 12u, 31u}) s.desktop.closeWindow(w);
    activate();  // nothing to select: retried every tenth of a second
    s.alerts.setWhileShown([&](const AlertRequest&) {
        s.addWindow(41, 504, "Viewer", "photo", {200, 200, 300, 300});
        // Five seconds cover some fifty retry periods, and window 41 is there to be selected by
        // now, so it is the open alert alone that holds the selection back.
        s.advance(5);
        EXPECT_FALSE(controller().currentlyActive());
    });
    s.controller->displayAlertwitheMessage("m", "i", std::nullopt, std::nullopt, std::nullopt);
    // The return of the alert does not select by itself; the overdue retry has to run first, and
    // advance(0) lets it do so without moving the clock.
    EXPECT_FALSE(controller().currentlyActive());
    s.advance(0);  // the retry that fell due during the alert
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_EQ(controller().currentWindowID(), 41u);
}

TEST_F(ReminderTest, ModifiersLetGoWhileAnAlertIsUpAreKnownAfterIt) {
    // Ctrl+Alt are held as an alert comes up and let go while it is up, unseen; after it
    // the user presses both at once. Read against the modifiers held before the alert,
    // that press would change nothing and the selection would not come.
    activate();
    s.alerts.setWhileShown([&](const AlertRequest&) { releaseModifiers(); });
    s.controller->displayAlertwitheMessage("m", "i", std::nullopt, std::nullopt, std::nullopt);
    // Gives the agent a moment after the alert to find that the modifiers are up and drop the
    // selection.
    s.advance(0.1);
    EXPECT_FALSE(controller().currentlyActive()) << "a selection nothing holds stayed up";
    // Both modifiers in one step, not through activate(), which passes through control alone. That
    // extra step would change the mask by itself and hide the case tested here.
    s.holdModifiers(kControl | kOption);
    EXPECT_TRUE(controller().currentlyActive());
    EXPECT_TRUE(controller().window().isVisible());
}

TEST_F(ReminderTest, TheHelpButtonOpensItsAnchorAndLeavesTheAlertUp) {
    // Calls the help action from within the alert. The call below still returns the queued 1001,
    // so opening help did not count as an answer.
    s.alerts.setWhileShown([&](const AlertRequest& alert) {
        ASSERT_TRUE(alert.showHelp);
        alert.showHelp();
    });
    s.alerts.answerNext({1001, false});
    EXPECT_EQ(s.controller->displayAlertwitheMessage("m", "i", std::nullopt, std::string("access"),
                                                     std::string("A"), std::string("B")),
              1001);
    ASSERT_EQ(s.workspace.opened().size(), 1u);
    EXPECT_EQ(s.workspace.opened()[0], "file://" + controller().pathToPrefPane() +
                                           "/Contents/Resources/Kivrel%20Help/index.html#access");
}

TEST_F(ReminderTest, AlertButtonsAndResults) {
    // With the optional arguments left out the alert names no buttons, offers no suppression box
    // and returns 1000 as its first button.
    EXPECT_EQ(
        s.controller->displayAlertwitheMessage("m", "i", std::nullopt, std::nullopt, std::nullopt),
        1000);
    EXPECT_TRUE(s.alerts.shown().back().buttons.empty());  // the single default "OK"
    EXPECT_FALSE(s.alerts.shown().back().showsSuppression);
    s.alerts.answerNext({1001, false});
    EXPECT_EQ(s.controller->displayAlertwitheMessage("m", "i", std::nullopt, std::string("access"),
                                                     std::string("A"), std::string("B")),
              1001);
    EXPECT_EQ(s.alerts.shown().back().helpAnchor, std::optional<std::string>("access"));
    // One activation for each of the two alerts, so that the agent is in front when they show.
    EXPECT_EQ(s.processes.agentActivations(), 2);
}

TEST_F(ReminderTest, FeedbackOpensThePageOnlyWhenItAnswersAndSkipsTheNextSnap) {
    const std::string page = "http://localhost/kivrel/feedback";  // the pane's "TBXFeedbackPage"
    struct Case {
        const char* name;
        std::optional<int> status;
        bool opened;
    };
    const Case cases[] = {{"200", 200, true}, {"404", 404, false}, {"no answer", {}, false}};
    for (const Case& c : cases) {
        // A session of its own for each case, so that the web status, recorded alerts and pending
        // skip of one case cannot reach the next.
        SimulatedSession session;
        session.addWindow(11, 501, "Terminal", "shell", {100, 400, 500, 300});
        session.addWindow(21, 502, "Editor", "notes", {700, 400, 500, 300});
        session.startAgent();
        // Without a status the page is left unset in the simulated web, which is the "no answer"
        // case.
        if (c.status) session.web.setStatus(page, *c.status);
        session.controller->feedback();
        if (c.opened) {
            EXPECT_EQ(session.workspace.opened(), std::vector<std::string>{page}) << c.name;
            EXPECT_TRUE(session.alerts.shown().empty()) << c.name;
        } else {
            EXPECT_TRUE(session.workspace.opened().empty()) << c.name;
            ASSERT_EQ(session.alerts.shown().size(), 1u) << c.name;
            EXPECT_EQ(session.alerts.shown()[0].message, "The web page is unavailable");
            EXPECT_TRUE(session.alerts.shown()[0].buttons.empty());
        }
        // The next selection ends without raising; the one after raises again.
        for (bool raises : {false, true}) {
            session.holdModifiers(kControl | kOption);
            // Window 11 ends at x = 600 and 21 starts at 700, so the right arrow moves the
            // selection from 11 to 21. Whether 21 then comes to the front tells if the snap was
            // skipped.
            session.press(vk::RightArrow);
            session.release(vk::RightArrow);
            session.holdModifiers(0);
            EXPECT_EQ(session.desktop.frontWindow(), raises ? 21u : 11u) << c.name;
            // Puts 11 in front again, so that a round starts with the same selection whatever the
            // last one raised.
            session.desktop.bringToFront(11);
        }
    }
}

// The same address the help button gives for the anchor "access", here reached without an alert.
TEST_F(ReminderTest, HelpOpensTheAccessPageOfTheHelpBook) {
    s.controller->displayHelp();
    EXPECT_EQ(s.workspace.opened(),
              std::vector<std::string>{"file://" + controller().pathToPrefPane() +
                                       "/Contents/Resources/Kivrel%20Help/index.html#access"});
}

}  // namespace
}  // namespace kivrel
