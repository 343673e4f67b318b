// The agent as an application: start-up, login item, version hand-shake, relaunch after
// an update check, and its end.
#include <algorithm>

#include "SessionFixture.h"

namespace kivrel {
namespace {

using namespace test;

// Takes a simulated session through the agent's start and end, then reads what it left behind:
// login items, posted notices, launches, alerts and log lines. A test prepares settings, files or
// list entries first, since the start reads them, then launches and goes on by posting notices or
// calling the delegate. Requests to end are deferred: the agent still counts as running until the
// simulated clock is advanced, even by zero, so the tests advance it before they look at whether
// the agent runs.
constexpr char kPane[] = "/home/user/.local/share/kivrel/PreferencePanes/Kivrel.prefPane";
// Going up three folders from here, through Resources and Contents, gives kPane again. The agent
// finds its pane by that distance, so the depth of this path matters.
const std::string kAgent = std::string(kPane) + "/Contents/Resources/KivrelAgent.app";
const std::string kLauncher = std::string(kPane) + "/Contents/Resources/launcher";

class StartUpTest : public ::testing::Test {
protected:
    // Adds a window but does not launch, so a test can still change what the start will read.
    void SetUp() override { s.addWindow(11, 501, "Terminal", "shell", {100, 400, 500, 300}); }
    // Sends through a separate notification object on the session's bus, so the agent receives the
    // notice from the bus and not by a direct call.
    void post(const std::string& name) {
        SimDistributedNotifications(s.bus, "Kivrel").post({name, std::string(TBXKVAppID), {}});
    }
    std::vector<std::string> loginItemNames() {
        std::vector<std::string> names;
        for (const LoginItem& i : s.loginItems.items()) names.push_back(i.displayName);
        return names;
    }
    // Keeps the posting order, so the last name is the last notice sent. Notices posted by the
    // test itself are in the list too.
    std::vector<std::string> postedNames() {
        std::vector<std::string> names;
        for (const auto& [process, n] : s.bus.posted()) names.push_back(n.name);
        return names;
    }
    SimulatedSession s;
};

TEST_F(StartUpTest, LaunchAddsTheLoginItemSetsUpTheCheckerAndAnnouncesTheBuild) {
    // Stored before the launch because the start copies it to the updater; without it automatic
    // checks stay off.
    s.setSetting(UpdateChecker::kAutomaticChecksKey, Value::boolean(true));
    s.launchApplication();
    EXPECT_EQ(loginItemNames(), std::vector<std::string>{"KivrelAgent.app"});
    EXPECT_EQ(s.loginItems.items()[0].path, kAgent);
    // The release channel only, every day, reporting to the delegate.
    EXPECT_EQ(s.updater.feedURL(), "https://kivrel.org/releases/feed.json");
    EXPECT_TRUE(s.updater.automaticallyChecksForUpdates());
    EXPECT_EQ(s.updater.updateCheckInterval(), 86400);
    EXPECT_EQ(s.updater.cycleResets(), 1);
    EXPECT_EQ(s.updater.delegate(), s.delegate.get());
    EXPECT_EQ(s.urlEvents.handlerFor("kivrel"), TBXKVAgentID);
    const auto& posted = s.bus.posted();
    // Searched by name because the launch posts other notices as well, such as the request for the
    // tutorial.
    auto launched = std::find_if(posted.begin(), posted.end(),
                                 [](const auto& p) { return p.second.name == TBXKVAgentLaunched; });
    // Must stop the test on failure, since the next lines dereference the iterator.
    ASSERT_NE(launched, posted.end());
    EXPECT_EQ(launched->second.object, std::optional<std::string>(TBXKVAgentID));
    // The running build is 1, the number that the version hand-shake below measures the disk
    // version against.
    EXPECT_EQ(launched->second.userInfo.at(TBXKVAgentVersion), Value::integer(1));
    // A second start leaves one entry.
    s.delegate->enableAutoLaunch();
    EXPECT_EQ(s.loginItems.items().size(), 1u);
}

TEST_F(StartUpTest, AnAgentStartedOutsideAnInstalledPaneAddsNoLoginItemAndOpensNoPane) {
    // Started from its build folder: the folder three levels up is no pane.
    s.bundles.setMainBundlePath("/home/user/src/kivrel/build/src/KivrelAgent",
                                "/home/user/src/kivrel");
    s.launchApplication();
    EXPECT_TRUE(s.loginItems.items().empty());
    // With no pane found around the agent, a link to one of its tabs has nothing to open.
    s.urlEvents.open("kivrel://displayPrefTab/keys");
    EXPECT_TRUE(s.workspace.opened().empty());
}

TEST_F(StartUpTest, AutomaticChecksAreOffWhenTheSettingIsAbsentAndAFeedWithoutBetaStays) {
    // Set before the launch, so that the comparison below shows the start left this address alone.
    s.updater.setFeedURL("https://kivrel.org/releases/feed.json");
    s.launchApplication();
    EXPECT_FALSE(s.updater.automaticallyChecksForUpdates());
    EXPECT_EQ(s.updater.feedURL(), "https://kivrel.org/releases/feed.json");
}

TEST_F(StartUpTest, TheTutorialIsAskedForAtEveryLaunchUntilItWasClosed) {
    s.launchApplication();
    EXPECT_EQ(s.bus.count(TBXKVRunTutorial), 1u);
    // A second reader on the same store, so the date is seen as it was stored. The comparison can
    // be exact because the simulated clock has not moved since the launch.
    MemoryPreferences pane(s.store);
    EXPECT_EQ(pane.copyValue(TBXFirstLaunch, TBXKVAppID), Value::date(s.application.currentDate()));

    // Repeats the start within the same session. The first-launch date is stored by now and does
    // not hold back the second request; the done flag set below does.
    s.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(s.bus.count(TBXKVRunTutorial), 2u);
    s.setSetting(TBXTutorialDone, Value::boolean(true));
    s.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(s.bus.count(TBXKVRunTutorial), 2u);
}

TEST_F(StartUpTest, WithoutAccessibilityTheGuideStartsAndNoTutorialIsAsked) {
    s.accessibility.setEnabled(false);
    int guides = 0;
    s.launchApplication();  // the guide hook is not wired by the session: count by hand
    EXPECT_EQ(s.bus.count(TBXKVRunTutorial), 0u);
    // A second delegate on the same session services, with a hook that counts. The notice count on
    // the shared bus must stay zero after both starts.
    KivrelDelegate::Hooks hooks;
    hooks.enableAccessibilityGuide = [&] { ++guides; };
    KivrelDelegate delegate({s.preferences, s.distributed, s.bundles, s.loginItems, s.application,
                             s.updater, s.accessibility, s.log},
                            hooks);
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(guides, 1);
    EXPECT_EQ(s.bus.count(TBXKVRunTutorial), 0u);
}

TEST_F(StartUpTest, ShouldTerminateRemovesEveryAgentEntryThenEndsTheAgent) {
    // Two entries carry the agent's name, with and without the suffix, and neither path is kAgent.
    // Removal therefore cannot rest on an exact path, and the unrelated entry must survive.
    s.loginItems.items() = {{"KivrelAgent.app", "/opt/old/KivrelAgent.app"},
                            {"Notes.app", "/usr/bin/notes"},
                            {"KivrelAgent", "/elsewhere/KivrelAgent"}};
    s.launchApplication();
    post(TBXKVAgentShouldTerminate);
    EXPECT_EQ(loginItemNames(), std::vector<std::string>{"Notes.app"});
    // The entries go while the notice is handled, but the agent ends only on the next turn of the
    // clock.
    EXPECT_TRUE(s.agentRunning());
    s.advance(0);
    EXPECT_FALSE(s.agentRunning());
    const auto names = postedNames();
    // Guards the call to back(), which is undefined on an empty vector.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), TBXKVAgentIsTerminating);
    EXPECT_EQ(s.bus.count(TBXKVAgentIsTerminating), 1u);
}

TEST_F(StartUpTest, DisableAutoLaunchRemovesTheEntryAndTheAgentRunsOn) {
    s.launchApplication();
    post(TBXKVAgentDisableAutoLaunch);
    // Gives a deferred end time to happen; without this the check that the agent still runs would
    // prove little.
    s.advance(1);
    EXPECT_TRUE(loginItemNames().empty());
    EXPECT_TRUE(s.agentRunning());
    EXPECT_EQ(s.application.terminationRequests(), 0);
}

TEST_F(StartUpTest, AnUnavailableLoginListIsANoOp) {
    // The session's list holds the agent's entry, but it cannot be opened: neither the
    // start nor the end touches it, and nothing asks the user about it.
    s.loginItems.items() = {{"KivrelAgent.app", kAgent}};
    s.loginItems.setAvailable(false);
    s.launchApplication();
    post(TBXKVAgentShouldTerminate);
    s.advance(0);
    EXPECT_FALSE(s.agentRunning());
    // The write count is checked besides the names, because removing the entry and adding it again
    // would leave the same names.
    EXPECT_EQ(s.loginItems.writes(), 0);
    EXPECT_EQ(loginItemNames(), std::vector<std::string>{"KivrelAgent.app"});
    EXPECT_TRUE(s.alerts.shown().empty());
}

TEST_F(StartUpTest, VersionHandShake) {
    struct Case {
        const char* name;
        // The loop dereferences this without a test, so each row has to hold a value.
        std::optional<Value> diskVersion;
        bool relaunched;
    };
    const Case cases[] = {
        {"newer build on disk", Value::string("2"), true},
        {"newer build as a number", Value::integer(7), true},
        {"the same build", Value::string("1"), false},
        {"an older build", Value::string("0"), false},
        {"no readable version", Value::string("unknown"), false},
    };
    for (const Case& c : cases) {
        // A relaunch ends the agent, so no case can reuse the session of the one before.
        SimulatedSession session;
        session.launchApplication();
        // Changed after the launch: the running agent keeps build 1 while the bundle on disk says
        // something else, as after an update in place. "2" and 7 are greater than 1 and relaunch;
        // "1", "0" and text that is no number do not.
        session.bundles.setInfoValue(kAgent, "CFBundleVersion", *c.diskVersion);
        SimDistributedNotifications(session.bus, "Kivrel")
            .post({TBXKVPrefPaneLaunched, std::string(TBXKVAppID), {}});
        session.advance(0);
        EXPECT_EQ(!session.agentRunning(), c.relaunched) << c.name;
        if (c.relaunched) {
            // Guards the index below; a failure here ends the whole test, not just this case.
            ASSERT_EQ(session.application.launches().size(), 1u) << c.name;
            EXPECT_EQ(session.application.launches()[0].program, kLauncher);
            // Only the bundle: no "Yes"/"No", and the login item stays.
            EXPECT_EQ(session.application.launches()[0].arguments,
                      std::vector<std::string>{kAgent});
            EXPECT_EQ(session.loginItems.items().size(), 1u) << c.name;
            EXPECT_EQ(session.bus.count(TBXKVAgentIsTerminating), 1u) << c.name;
        } else {
            EXPECT_TRUE(session.application.launches().empty()) << c.name;
        }
    }
}

TEST_F(StartUpTest, AfterAnUpdateCheckTheAgentRelaunchesThroughTheLauncherWhenThereIsOne) {
    s.launchApplication();
    s.setSetting(TBXShouldDebug, Value::boolean(true));
    // Called through the updater's own pointer, as the updater would do it. The launcher file does
    // not exist yet, so the outcome is a log line and no launch.
    s.updater.delegate()->updaterDidNotFindUpdate();
    EXPECT_TRUE(s.application.launches().empty());
    EXPECT_EQ(s.log.lines().back(),
              "Kivrel agent:    updaterDidNotFindUpdate -- couldn't find pathe to launcher");
    s.advance(0);
    EXPECT_TRUE(s.agentRunning());

    // The same situation with the launcher present: now the agent starts it and ends.
    s.bundles.addFile(kLauncher);
    s.updater.delegate()->updaterDidFindValidUpdate();
    ASSERT_EQ(s.application.launches().size(), 1u);
    // The second argument sets this relaunch apart from the one after a version hand-shake, which
    // passes the bundle alone.
    EXPECT_EQ(s.application.launches()[0].arguments, (std::vector<std::string>{kAgent, "Yes"}));
    s.advance(0);
    EXPECT_FALSE(s.agentRunning());
    EXPECT_EQ(s.loginItems.items().size(), 1u);
    EXPECT_EQ(s.delegate->pathToRelaunchForUpdater(), kAgent);
}

TEST_F(StartUpTest, ACrashReportIsOfferedOnceAndCanOpenItsFolder) {
    s.crashReports.add("KivrelAgent-1.txt", 100);
    s.crashReports.add("KivrelAgent-2.txt", 200);
    // Queued before the launch, because the alert comes up during the start.
    s.alerts.answerNext({kAlertFirstButtonReturn, false});
    s.launchApplication();
    ASSERT_FALSE(s.alerts.shown().empty());
    EXPECT_EQ(s.alerts.shown()[0].message, "Kivrel quit unexpectedly the last time it ran.");
    EXPECT_EQ(s.workspace.opened(), std::vector<std::string>{"/sim/crashes"});

    SimulatedSession again;
    // Carries the first session's store over, and the preferences are rebuilt on it. What was
    // already offered is remembered there, so the report with time 200 is not offered again.
    again.store = s.store;
    again.preferences = MemoryPreferences(s.store);
    again.crashReports.add("KivrelAgent-2.txt", 200);
    again.launchApplication();
    EXPECT_TRUE(again.alerts.shown().empty());
}

TEST_F(StartUpTest, TheMemoryDebuggingLineIsWrittenWhateverDebugSays) {
    s.application.setEnvironmentVariable("NSZombieEnabled");
    s.launchApplication();
    // Looks through the whole log, since the line need not be the first or last one written.
    EXPECT_NE(std::find(s.log.lines().begin(), s.log.lines().end(),
                        "********NSZombieEnabled/NSAutoreleaseFreedObjectCheckEnabled "
                        "enabled***********"),
              s.log.lines().end());
}

}  // namespace
}  // namespace kivrel
