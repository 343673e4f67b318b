// URL commands: what each address changes, posts and says.
#include "SessionFixture.h"

namespace kivrel {
namespace {

using namespace test;

// Opens addresses in a launched session and compares their three possible effects: the stored
// setting, the notices posted and the alerts shown. A settings command has all three, while an
// unrecognized address shows one alert and changes nothing. The helpers report what came after the
// launch, by counting from marks that fresh() takes once the agent is up. An alert holds back
// later links and notices until the clock is advanced, and a tab command depends on whether the
// host application runs.
class URLCommandTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    /// A newly launched agent; alerts and notices are counted from here.
    void fresh() {
        session = std::make_unique<SimulatedSession>();
        session->addWindow(11, 501, "Terminal", "shell", {100, 400, 500, 300});
        session->launchApplication();
        // Both marks have to follow the launch, which posts notices of its own. Taken earlier,
        // those would show up as effects of the address under test.
        shownBefore = s().alerts.shown().size();
        postedBefore = s().bus.posted().size();
    }
    // Reads with a new preferences object on the session's store, and gives nullopt for a key that
    // was not stored.
    std::optional<Value> stored(const std::string& key) {
        MemoryPreferences pane(s().store);
        return pane.copyValue(key, TBXKVAppID);
    }
    /// The alerts shown since the start, as "message | information".
    std::vector<std::string> alerts() const {
        std::vector<std::string> texts;
        for (std::size_t i = shownBefore; i < s().alerts.shown().size(); ++i)
            texts.push_back(s().alerts.shown()[i].message + " | " +
                            s().alerts.shown()[i].information);
        return texts;
    }
    std::vector<std::string> posted() const {
        std::vector<std::string> names;
        for (std::size_t i = postedBefore; i < s().bus.posted().size(); ++i)
            names.push_back(s().bus.posted()[i].second.name);
        return names;
    }

    // Not const in its result although the method is: constness of a unique_ptr does not extend to
    // what it points to. The const helpers above rely on this.
    SimulatedSession& s() const { return *session; }
    std::unique_ptr<SimulatedSession> session;
    std::size_t shownBefore = 0;
    std::size_t postedBefore = 0;
};

const std::string kUnknown = "Unknown URL | That URL isn't recognized by Kivrel";
// Ends with the separator, so a test appends the information text to get the form that alerts()
// builds.
const std::string kUpdated = "Kivrel setting updated | ";

TEST_F(URLCommandTest, AddressesAndNoticesThatComeWhileAnAlertIsUpWaitForItsAnswer) {
    // While the first address's confirmation is up, a second link is clicked and the pane
    // asks for the tutorial: neither is handled inside the alert.
    bool once = false;
    std::size_t shownWhileUp = 0;
    // Compared as a difference, because the launch may already have opened the tutorial.
    const int openings = s().tutorial.opened();
    s().alerts.setWhileShown([&](const AlertRequest&) {
        // The callback runs again for the alert of the second link. Without this guard that alert
        // would open the link once more, and so on without end.
        if (once) return;
        once = true;
        s().urlEvents.open("kivrel://hide-hud");
        SimDistributedNotifications(s().bus, "Kivrel").post({TBXKVRunTutorial, std::nullopt, {}});
        // Counted inside the callback, the one moment when a stacked alert could be told from one
        // that waited its turn.
        shownWhileUp = s().alerts.shown().size();
    });
    s().urlEvents.open("kivrel://no-beep");
    EXPECT_EQ(shownWhileUp, shownBefore + 1) << "a second alert stacked on the first";
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(s().tutorial.opened(), openings);
    EXPECT_EQ(stored(TBXHideHUD), std::nullopt);
    // Answered: what waited comes in the order it came.
    s().advance(0.01);
    EXPECT_EQ(alerts(),
              (std::vector<std::string>{kUpdated + "The Beep setting has been turned off",
                                        kUpdated + "The HUD setting has been set to hidden"}));
    EXPECT_EQ(stored(TBXHideHUD), Value::boolean(true));
    EXPECT_EQ(s().tutorial.opened(), openings + 1);
}

TEST_F(URLCommandTest, SettingsCommands) {
    struct Case {
        const char* url;
        const char* key;
        bool value;
        std::string alert;
    };
    // The value belongs to the key, not to the verb: both HUD commands write the hide key, so
    // show-hud stores false. The last two rows show spellings that count as the same command: an
    // empty host with a trailing slash, and a leading dot with %2D decoded to a hyphen.
    const Case cases[] = {
        {"kivrel://beep", TBXShouldBeep, true, kUpdated + "The Beep setting has been turned on"},
        {"kivrel://no-beep", TBXShouldBeep, false,
         kUpdated + "The Beep setting has been turned off"},
        {"kivrel://debug", TBXShouldDebug, true, kUpdated + "The Debug setting has been turned on"},
        {"kivrel://no-debug", TBXShouldDebug, false,
         kUpdated + "The Debug setting has been turned off"},
        {"kivrel://hide-hud", TBXHideHUD, true,
         kUpdated + "The HUD setting has been set to hidden"},
        {"kivrel://show-hud", TBXHideHUD, false,
         kUpdated + "The HUD setting has been set to visible"},
        {"kivrel://show-content", TBXShowContent, true,
         kUpdated + "The Window content setting has been set to visible\n(Use SPACE key to "
                    "toggle visibility for the current window)"},
        {"kivrel://hide-content", TBXShowContent, false,
         kUpdated + "The Window content setting has been set to hidden\n(Use SPACE key to "
                    "toggle visibility for the current window)"},
        {"kivrel:///beep/", TBXShouldBeep, true, kUpdated + "The Beep setting has been turned on"},
        {"kivrel://./hide%2Dhud", TBXHideHUD, true,
         kUpdated + "The HUD setting has been set to hidden"},
    };
    for (const Case& c : cases) {
        // A new session for each row, so a value or alert from the row before cannot satisfy the
        // checks.
        fresh();
        ASSERT_TRUE(s().urlEvents.open(c.url));
        EXPECT_EQ(stored(c.key), Value::boolean(c.value)) << c.url;
        EXPECT_EQ(alerts(), std::vector<std::string>{c.alert}) << c.url;
        // Compares the whole list, so a repeated or additional notice fails too.
        EXPECT_EQ(posted(), std::vector<std::string>{TBXKVPrefsChanged}) << c.url;
        EXPECT_EQ(s().bus.posted().back().second.object, std::optional<std::string>(TBXKVAgentID));
    }
}

TEST_F(URLCommandTest, TheAgentTakesAChangedSettingFromTheNotice) {
    s().urlEvents.open("kivrel://hide-hud");
    // The controller's own settings have changed without a relaunch, so the stored value was read
    // again.
    EXPECT_TRUE(s().controller->settings().hideHUD);
}

TEST_F(URLCommandTest, AddressesThatAreNoCommand) {
    // In "be%ep" the p is no hexadecimal digit. C3 opens a two-byte UTF-8 sequence, but 28 cannot
    // continue it. The tab "a%2Fb" decodes to a/b, which makes three parts of an address that may
    // have two.
    const char* urls[] = {
        "kivrel://Tutorial",              // letter case
        "kivrel://tutorial/now",          // an argument to a two-part command
        "kivrel:",                        // no command
        "kivrel://displayPrefTab",        // no tab
        "kivrel://displayPrefTab/a%2Fb",  // the encoded slash splits after decoding
        "kivrel://reboot",                // not in the table
        "kivrel://be%ep",                 // a malformed escape
        "kivrel://%C3%28",                // not UTF-8 once decoded
        "kivrel://beep%00",               // a NUL
        "kivrel://a/b/c/d",
    };
    for (const char* url : urls) {
        fresh();
        s().urlEvents.open(url);
        EXPECT_EQ(alerts(), std::vector<std::string>{kUnknown}) << url;
        EXPECT_TRUE(posted().empty()) << url;
        // Two of the addresses come close to the beep command, so this makes sure that neither was
        // taken for it.
        EXPECT_FALSE(stored(TBXShouldBeep)) << url;
    }
    fresh();
    // One trailing slash is accepted, as in the settings cases, but thousands of them are not
    // trimmed down to the command.
    s().urlEvents.open("kivrel://beep" + std::string(5000, '/'));
    EXPECT_EQ(alerts(), std::vector<std::string>{kUnknown});
}

TEST_F(URLCommandTest, TutorialAndUpdate) {
    for (const char* url : {"kivrel://tutorial", "kivrel://tutorial/", "kivrel:///tutorial"}) {
        fresh();
        s().urlEvents.open(url);
        EXPECT_EQ(posted(), std::vector<std::string>{TBXKVRunTutorial}) << url;
        EXPECT_EQ(s().bus.posted().back().second.object, std::optional<std::string>(TBXKVAgentID));
        EXPECT_TRUE(alerts().empty()) << url;
    }
    // Runs in the session of the last address above, where no update check has been made yet, so
    // the count is exactly one.
    s().urlEvents.open("kivrel://update");
    EXPECT_EQ(s().updater.checks(), 1);
}

TEST_F(URLCommandTest, ATabWithTheHostRunningOnlyAsksForTheTab) {
    s().workspace.setApplicationRunning(TBXSystemPrefID, true);
    s().urlEvents.open("kivrel://displayPrefTab/keys");
    EXPECT_EQ(posted(), std::vector<std::string>{TBXPrefPaneToTab});
    // The tab's name travels as the object of the notice.
    EXPECT_EQ(s().bus.posted().back().second.object, std::optional<std::string>("keys"));
    EXPECT_TRUE(s().workspace.opened().empty());
}

TEST_F(URLCommandTest, ATabWithoutTheHostOpensThePaneAndAsksOnceItIsUp) {
    s().urlEvents.open("kivrel://displayPrefTab/keys");
    EXPECT_EQ(s().workspace.opened(), std::vector<std::string>{s().urlHandler->pathToPrefPane()});
    // Nothing is asked yet, because the pane is not up to hear it; the tab is kept until it
    // announces itself.
    EXPECT_TRUE(posted().empty());
    SimDistributedNotifications pane(s().bus, "Kivrel");
    pane.post({TBXKVPrefPaneLaunched, std::string(TBXKVAppID), {}});
    // Announced a second time: the tab was handed over at the first notice and must not be asked
    // for again.
    pane.post({TBXKVPrefPaneLaunched, std::string(TBXKVAppID), {}});
    const auto names = posted();
    // Counted by name, since posted() also holds the two notices this test sent.
    EXPECT_EQ(std::count(names.begin(), names.end(), TBXPrefPaneToTab), 1);
}

TEST_F(URLCommandTest, WithDebugOnEveryAddressIsLoggedTwice) {
    s().setSetting(TBXShouldDebug, Value::boolean(true));
    const std::size_t before = s().log.lines().size();
    s().urlEvents.open("kivrel://hide%2Dhud/");
    // Stops the test if lines are missing, as the next checks index into the log.
    ASSERT_GE(s().log.lines().size(), before + 2);
    // The first line already lacks the trailing slash and one of the two leading ones, but keeps
    // %2D; the second shows the hyphen. The address is therefore tidied before it is decoded.
    EXPECT_EQ(s().log.lines()[before], "Kivrel agent:    getURL:kivrel:/hide%2Dhud");
    EXPECT_EQ(s().log.lines()[before + 1], "Kivrel agent:    Decoded URL is kivrel:/hide-hud");
}

}  // namespace
}  // namespace kivrel
