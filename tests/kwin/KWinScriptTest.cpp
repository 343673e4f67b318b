// Kivrel's KWin script on a real headless KWin, through the conversation of
// org.kivrel.KWinScript1.xml, with the test in the agent's place.

#include "KWinDesktop.h"

namespace kivrel::test {
namespace {

struct Frame {
    QString caption;
    int x, y, width, height;
    QString resourceClass, desktopFileName;
};

TEST_F(KWinDesktop, TheScriptGreetsWithItsVersionAndTheFilesCalls) {
    ASSERT_EQ(agent_->hellos.size(), 1u);
    EXPECT_EQ(agent_->hellos[0].version, ScriptAgent::kVersion);
    // KWin 5.27: clientList and activeClient.
    EXPECT_EQ(agent_->hellos[0].api, "5");
    EXPECT_EQ(agent_->signatures().at("Poll"), "ii");
    ASSERT_EQ(command("ListScreens").array().size(), 1);
    const QJsonObject screen = command("ListScreens").array().at(0).toObject();
    EXPECT_EQ(
        std::tuple(screen["x"].toInt(), screen["y"].toInt(), screen["width"].toInt(),
                   screen["height"].toInt(), screen["scale"].isNull(), screen["active"].toBool()),
        std::tuple(0, 0, 1440, 900, true, true));
    const QJsonObject unknown = command("NoSuchCommand").object();
    EXPECT_TRUE(unknown["error"].toString().contains("NoSuchCommand"));
    EXPECT_EQ(agent_->refused, std::vector<QString>{});
}

TEST_F(KWinDesktop, ListsWindowsFrontToBackWithTheirFramesAndActivateBringsOneForward) {
    const auto [gtkWidth, gtkHeight] = addGtkWindow("wayland window", 400, 300);
    // GTK's own layout: the content's width, its height plus the header bar's.
    ASSERT_EQ(gtkWidth, 400);
    ASSERT_GT(gtkHeight, 300);
    ASSERT_NO_FATAL_FAILURE(addXterm("x11 window", 500, 300));
    const auto [xx, xy, xWidth, xHeight] = xGeometry("x11 window");
    // KWin honours the position the xterm asked for; it has no decoration to add here.
    ASSERT_EQ(std::pair(xx, xy), std::pair(500, 300));
    const KWinWindow placed = *windowCaptioned("wayland window");

    // GTK 3 names its Wayland toplevel after the program.
    const Frame wayland{"wayland window", placed.x,        placed.y,       gtkWidth,
                        gtkHeight,        "gtk_window.py", "gtk_window.py"};
    const Frame x11{"x11 window", 500, 300, xWidth, xHeight, "xterm", ""};
    struct Step {
        QString activate;
        std::vector<Frame> frontToBack;
    };
    for (const Step& step : std::vector<Step>{{"", {x11, wayland}},
                                              {"wayland window", {wayland, x11}},
                                              {"x11 window", {x11, wayland}},
                                              {"wayland window", {wayland, x11}}}) {
        SCOPED_TRACE(("activate " + step.activate).toStdString());
        if (!step.activate.isEmpty()) {
            const QJsonObject found =
                command("Activate", {{"id", windowCaptioned(step.activate)->id}}).object();
            EXPECT_TRUE(found["found"].toBool());
        }
        const std::vector<KWinWindow> all = windows();
        ASSERT_EQ(all.size(), step.frontToBack.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            const KWinWindow& w = all[i];
            const Frame& e = step.frontToBack[i];
            EXPECT_EQ(w.caption, e.caption) << i;
            EXPECT_EQ(std::tuple(w.x, w.y, w.width, w.height),
                      std::tuple(e.x, e.y, e.width, e.height))
                << e.caption.toStdString();
            EXPECT_EQ(w.resourceClass, e.resourceClass);
            EXPECT_EQ(w.desktopFileName, e.desktopFileName);
            EXPECT_EQ(w.pid, pidOf(e.caption.toStdString()));
            EXPECT_EQ(std::tuple(w.desktop, w.onCurrentDesktop, w.screen, w.minimized, w.keepAbove),
                      std::tuple(1, true, 0, false, false));
        }
    }
    // Inside the screen, wherever KWin placed it.
    EXPECT_TRUE(placed.x >= 0 && placed.y >= 0 && placed.x + gtkWidth <= 1440 &&
                placed.y + gtkHeight <= 900);
    EXPECT_FALSE(command("Activate", {{"id", "{no-such-window}"}}).object()["found"].toBool());
    EXPECT_EQ(agent_->refused, std::vector<QString>{});
}

TEST_F(KWinDesktop, BoundChordsReachTheAgentAndDroppedOnesGoFromKglobalaccel) {
    struct Press {
        std::vector<int> keys;
        QString heard;  // empty: nothing
    };
    const Press left{{kCtrl, kAlt, kLeft}, "Ctrl+Alt+Left"};
    const Press right{{kCtrl, kAlt, kRight}, "Ctrl+Alt+Right"};
    struct Case {
        QStringList shortcuts;
        std::vector<QString> registered;
        std::vector<Press> presses;
    };
    for (const Case& c : std::vector<Case>{
             {{"Ctrl+Alt+Left", "Ctrl+Alt+Right"},
              {"Kivrel: Ctrl+Alt+Left", "Kivrel: Ctrl+Alt+Right"},
              {right, left, right}},
             // Left dropped: its press reaches nobody, Right's comes alone.
             {{"Ctrl+Alt+Right"}, {"Kivrel: Ctrl+Alt+Right"}, {{left.keys, ""}, right}},
             // Bound again after it was dropped (under a name of its own), it fires once.
             {{"Ctrl+Alt+Left", "Ctrl+Alt+Right"},
              {"Kivrel: Ctrl+Alt+Left (2)", "Kivrel: Ctrl+Alt+Right"},
              {left, right}}}) {
        SCOPED_TRACE(c.shortcuts.join(", ").toStdString());
        const QJsonObject result =
            command("SetChords", {{"shortcuts", QJsonArray::fromStringList(c.shortcuts)}}).object();
        EXPECT_EQ(result["refused"].toArray(), QJsonArray());
        EXPECT_EQ(ourShortcuts(), c.registered);
        agent_->chords.clear();
        std::vector<QString> expected;
        std::vector<std::vector<int>> keys;
        for (const Press& press : c.presses) {
            keys.push_back(press.keys);
            if (!press.heard.isEmpty()) expected.push_back(press.heard);
        }
        ASSERT_NO_FATAL_FAILURE(chords(keys));
        // The last press of each case is heard, and the script reports in the order KWin
        // handled the keys: once it is here, every earlier one is.
        const std::size_t count = expected.size();
        ASSERT_TRUE(waitFor([&] { return agent_->chords.size() >= count; }))
            << agent_->chords.size() << " chords heard";
        EXPECT_EQ(agent_->chords, expected);
    }
}

TEST_F(KWinDesktop, StopTakesTheShortcutsAwayAndTheScriptUnloads) {
    command("SetChords", {{"shortcuts", QJsonArray{"Ctrl+Alt+Left", "Ctrl+Alt+Right"}}});
    ASSERT_EQ(ourShortcuts().size(), 2u);
    EXPECT_EQ(command("Stop").object(), QJsonObject());
    EXPECT_EQ(ourShortcuts(), std::vector<QString>{});
    EXPECT_TRUE(unloadScript());
    EXPECT_FALSE(scripting("isScriptLoaded", {QString(kScriptName)}).arguments().value(0).toBool());
}

TEST_F(KWinDesktop, AfterAReloadTheOldScriptsHeldPollTakesNoCommand) {
    // Unloaded while its poll is held (as when the agent starts again): the held poll
    // stays with the agent.
    const int first = agent_->generation();
    ASSERT_TRUE(unloadScript());
    ASSERT_NO_FATAL_FAILURE(loadScript());
    EXPECT_NE(agent_->generation(), first);
    // KWin kept the unloaded script's poll open: it went back with Stop, not with the
    // command below.
    EXPECT_EQ(agent_->stoppedAtHello, 1);
    // The new script's first command is answered by the new script.
    const QJsonArray screens = command("ListScreens").array();
    EXPECT_EQ(screens.size(), 1);
    EXPECT_EQ(agent_->hellos.size(), 2u);
}

TEST_F(KWinDesktop, PlaceMovesTheAgentsWindowAboveTheOthersAndFocusesIt) {
    ASSERT_NO_FATAL_FAILURE(addXterm("other", 100, 100));
    ASSERT_NO_FATAL_FAILURE(addXterm("Kivrel overlay", 600, 400));
    ASSERT_NO_FATAL_FAILURE(command("Activate", {{"id", windowCaptioned("other")->id}}));
    ASSERT_EQ(captionsFrontToBack(), (std::vector<QString>{"other", "Kivrel overlay"}));

    const QJsonObject placed = command("Place", {{"pid", pidOf("Kivrel overlay")},
                                                 {"caption", "Kivrel overlay"},
                                                 {"x", 0},
                                                 {"y", 0},
                                                 {"width", 1440},
                                                 {"height", 900}})
                                   .object();
    EXPECT_EQ(placed["placed"].toInt(), 1);
    const std::vector<KWinWindow> all = windows();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].caption, "Kivrel overlay");
    EXPECT_EQ(std::tuple(all[0].x, all[0].y, all[0].keepAbove), std::tuple(0, 0, true));
    // xterm asks for whole character cells (its size increments), which KWin keeps to.
    EXPECT_TRUE(all[0].width > 1440 - 20 && all[0].width <= 1440) << all[0].width;
    EXPECT_TRUE(all[0].height > 900 - 30 && all[0].height <= 900) << all[0].height;
    // Kept above even when another is brought forward.
    command("Activate", {{"id", windowCaptioned("other")->id}});
    EXPECT_EQ(captionsFrontToBack(), (std::vector<QString>{"Kivrel overlay", "other"}));
    // A window of another process with the same caption is not the agent's.
    EXPECT_EQ(command("Place", {{"pid", 1},
                                {"caption", "Kivrel overlay"},
                                {"x", 0},
                                {"y", 0},
                                {"width", 10},
                                {"height", 10}})
                  .object()["placed"]
                  .toInt(),
              0);
}

}  // namespace
}  // namespace kivrel::test
