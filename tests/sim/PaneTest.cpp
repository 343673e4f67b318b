// Kivrel's pane in the settings host, beside the agent on the simulated desktop.
#include <gtest/gtest.h>

#include "base/Constants.h"
#include "model/CommandTable.h"
#include "sim/SimPaneSession.h"

namespace kivrel {
namespace {

using Pane = TBXKivrelPreferencePane;
constexpr char kPane[] = "/home/user/.local/share/kivrel/PreferencePanes/Kivrel.prefPane";

void store(SimPaneSession& p, const std::string& key, std::optional<Value> value) {
    p.preferences.setValue(key, std::move(value), TBXKVAppID);
    p.preferences.synchronize(TBXKVAppID);
}

/// A user who has used Kivrel before: the pane does not start the agent by itself.
void usedBefore(SimPaneSession& p) {
    store(p, TBXFirstLaunch, Value::date({800000000}));
    store(p, TBXTutorialDone, Value::boolean(true));
}

/// The agent says it runs, with that build.
void agentAnnounces(SimPaneSession& p, std::int32_t build) {
    SimDistributedNotifications(p.agent.bus, "KivrelAgent")
        .post({TBXKVAgentLaunched,
               std::string(TBXKVAgentID),
               {{TBXKVAgentVersion, Value::integer(build)}}});
}

class PaneTest : public ::testing::Test {
protected:
    void SetUp() override { usedBefore(p); }
    void store(const std::string& key, std::optional<Value> value) {
        kivrel::store(p, key, std::move(value));
    }
    std::size_t posted(const std::string& name) const { return p.agent.bus.count(name); }
    std::size_t agentLaunches() const { return p.agent.workspace.launched().size(); }

    SimPaneSession p;
};

TEST_F(PaneTest, AFirstOpeningStopsThenStartsTheAgentAndShowsItRunning) {
    store(TBXFirstLaunch, std::nullopt);
    p.openPane();
    ASSERT_TRUE(p.pane);
    EXPECT_EQ(posted(TBXKVPrefPaneLaunched), 1u);
    EXPECT_EQ(posted(TBXKVAgentShouldTerminate), 1u);  // nobody answers: none ran
    EXPECT_EQ(p.agent.workspace.launched(), std::vector<std::string>{SimPaneSession::kAgentBundle});
    EXPECT_TRUE(p.agent.agentRunning());
    EXPECT_TRUE(p.view.buttonOn);
    EXPECT_EQ(p.view.status, "Kivrel Enabled");
    EXPECT_FALSE(p.view.statusAlarming);
    EXPECT_EQ(p.view.appName, "KivrelAgent");  // the simulated bundles all answer alike
    EXPECT_EQ(p.view.version, "Version  (1)");
    EXPECT_EQ(p.help.registrations, 1);
}

TEST_F(PaneTest, TheButtonStopsAndStartsTheAgentAndTheStatusFollowsItsNotices) {
    p.openPane();
    EXPECT_FALSE(p.view.buttonOn);
    EXPECT_EQ(p.view.status, "Kivrel Disabled");
    EXPECT_TRUE(p.view.statusAlarming);

    p.clickAgentButton();  // on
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
    EXPECT_TRUE(p.agent.agentRunning());
    EXPECT_EQ(agentLaunches(), 2u);
    EXPECT_TRUE(p.view.buttonOn);
}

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
             EXPECT_FALSE(p.host.terminated);  // not yet
             p.advance(0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimPaneSession p;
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
            EXPECT_TRUE(p.view.buttonOn);
        }
    }
}

}  // namespace
}  // namespace kivrel
