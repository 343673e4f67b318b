// What Kivrel's KWin script reports, mapped onto the window list's records, and the
// conversation's signatures the agent serves against the interface file.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "kwin/KWinRecords.h"
#include "kwin/KWinScriptHost.h"
#include "kwin/KWinWindowList.h"

namespace kivrel {
namespace {

using nlohmann::json;

/// The recorded answers (tests/data/kwin-windows.json), as the script's JSON texts.
struct Payload {
    std::string windows, screens;
};

Payload recorded() {
    std::ifstream in(std::string(KIVREL_TEST_DATA) + "/kwin-windows.json");
    const json doc = json::parse(in);
    return {doc["windows"].dump(), doc["screens"].dump()};
}

TEST(KWinRecords, TheCurrentDesktopsWindowsFrontToBackInDevicePixels) {
    const Payload p = recorded();
    const auto windows = KWinRecords::readWindows(p.windows);
    const auto screens = KWinRecords::readScreens(p.screens);
    ASSERT_TRUE(windows && screens);
    ASSERT_EQ(windows->size(), 8u);
    ASSERT_EQ(screens->size(), 2u);
    // KWin 5's script tells no scale: Qt's screens do; KWin 6's tells it.
    EXPECT_FALSE((*screens)[0].scale);
    EXPECT_EQ((*screens)[1].scale, 2.0);
    std::vector<Rect> asked;
    const std::vector<ScaledScreen> scaled =
        KWinRecords::scaled(*screens, [&](const Rect& logical) -> std::optional<double> {
            asked.push_back(logical);
            return 1;
        });
    EXPECT_EQ(asked, (std::vector<Rect>{{0, 0, 1440, 900}}));
    EXPECT_EQ(scaled[1].device(), (Rect{1440, 0, 2560, 1600}));
    EXPECT_EQ(KWinRecords::mainScreen(scaled), 0);

    std::map<std::string, std::uint32_t> numbers;
    const std::vector<WindowInfo> list =
        KWinRecords::windowsOf(*windows, scaled, [&](const std::string& id) {
            return numbers.emplace(id, static_cast<std::uint32_t>(numbers.size() + 1))
                .first->second;
        });
    struct Expected {
        std::string title;
        std::int32_t pid;  // 0: the window stands for itself (minus its number)
        std::optional<std::string> owner;
        Rect bounds;
        std::int32_t layer;
    };
    // The minimized window and the other desktop's are left out; the one on all desktops
    // stays; the overlay is left to the session (it knows its own process).
    const std::vector<Expected> expected{
        {"Kivrel overlay", 5060, "xterm", {0, 0, 1440, 900}, 3},
        {"~ : bash", 5051, "xterm", {500, 300, 724, 384}, 0},
        {"Notes", 5033, "gtk_window.py", {520, 276, 400, 347}, 0},
        // On the scale-2 screen: the corner stays at 1440, offsets and sizes double; no
        // resource class: the desktop file names the application.
        {"Kate", 6001, "org.kde.kate", {1640, 100, 1200, 800}, 0},
        {"no process", 0, std::nullopt, {40, 500, 320, 240}, 0},
        // A screen the list lacks: logical pixels as they are.
        {"", 4500, std::nullopt, {50, 60, 70, 80}, 0},
    };
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const WindowInfo& w = list[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.title);
        EXPECT_EQ(w.title, e.title);
        EXPECT_EQ(w.ownerPID, e.pid ? e.pid : -static_cast<std::int32_t>(w.number));
        EXPECT_EQ(w.ownerName, e.owner);
        EXPECT_EQ(w.bounds, e.bounds);
        EXPECT_EQ(w.layer, e.layer);
        EXPECT_TRUE(w.onScreen);
    }
    EXPECT_EQ(numbers.at("{6b6cbe31-b1e1-4232-a30e-e9fc91443b75}"), list[1].number);
}

TEST(KWinRecords, AnswersOfAnotherShapeAreNone) {
    for (const char* text : {"", "{}", "[1, 2]", "not json", "[{\"id\": 3}, 5]"}) {
        EXPECT_FALSE(KWinRecords::readWindows(text)) << text;
        EXPECT_FALSE(KWinRecords::readScreens(text == std::string("[1, 2]") ? "[{}, 2]" : text))
            << text;
    }
    // A record without an id is passed over; missing members take their defaults.
    const auto windows = KWinRecords::readWindows(R"([{"caption": "no id"}, {"id": "{x}"}])");
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 1u);
    EXPECT_EQ(std::tuple((*windows)[0].id, (*windows)[0].screen, (*windows)[0].onCurrentDesktop),
              std::tuple(std::string("{x}"), -1, true));
}

TEST(KWinWindowList, AsksOncePerTurnAndScreensWhenTheyChangeLeavesTheOverlayOutAndTellsTheFocus) {
    const Payload p = recorded();
    std::vector<std::string> asked;
    KWinWindowList list(
        [&](const std::string& command) -> std::optional<std::string> {
            asked.push_back(command);
            if (command == "ListWindows") return p.windows;
            if (command == "ListScreens") return p.screens;
            return std::nullopt;
        },
        // Qt's screen of the first: scale 1.
        [](const Rect&) { return std::optional<double>(1); },
        [](const WindowInfo& w) { return w.ownerPID == 5060 && w.title == "Kivrel overlay"; });
    const auto all = list.copyWindowInfo(window_list_option::kOnScreenOnly, 0);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 5u);
    EXPECT_EQ(all->front().title, "~ : bash");
    EXPECT_EQ(list.focusedWindow(), all->front().number);
    EXPECT_EQ(list.idOf(all->front().number), "{6b6cbe31-b1e1-4232-a30e-e9fc91443b75}");
    // The windows below the front one.
    const auto below =
        list.copyWindowInfo(window_list_option::kOnScreenBelowWindow, all->front().number);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->size(), 4u);
    EXPECT_EQ(list.mainScreenHeight(), 900);
    // Kivrel's space: y up from the main screen's bottom.
    EXPECT_EQ(list.screenFrames(),
              (std::vector<Rect>{{0, 0, 1440, 900}, {1440, -700, 2560, 1600}}));
    EXPECT_EQ(asked, (std::vector<std::string>{"ListWindows", "ListScreens"}));
    list.newTurn();
    list.allWindows();
    EXPECT_EQ(asked, (std::vector<std::string>{"ListWindows", "ListScreens", "ListWindows"}));
    list.screensChanged();
    list.allWindows();
    EXPECT_EQ(asked.size(), 5u);
}

/// Each method's in-signature in the interface file.
std::map<std::string, std::string> signaturesInInterfaceFile() {
    QFile file(KIVREL_KWIN_INTERFACE);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << KIVREL_KWIN_INTERFACE;
    QXmlStreamReader xml(&file);
    std::map<std::string, std::string> signatures;
    std::string member;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == u"method") {
            member = a.value("name").toString().toStdString();
            signatures[member];
        } else if (xml.name() == u"arg") {
            signatures[member] += (a.value("direction") == u"in" ? "" : "->") +
                                  a.value("type").toString().toStdString();
        }
    }
    return signatures;
}

TEST(KWinRecords, TheAgentServesWhatTheInterfaceFileDeclares) {
    const std::map<std::string, std::string> declared = signaturesInInterfaceFile();
    const std::string out = "->";
    const std::map<std::string, std::string> served{
        {"Hello", KWinScriptHost::kHelloSignature + out + "i"},
        {"Poll", KWinScriptHost::kPollSignature + out + KWinScriptHost::kCommandsSignature},
        {"Answer", KWinScriptHost::kAnswerSignature},
        {"ChordPressed", KWinScriptHost::kChordPressedSignature},
        {"WindowsChanged", KWinScriptHost::kChangedSignature},
        {"ScreensChanged", KWinScriptHost::kChangedSignature},
    };
    EXPECT_EQ(declared, served);
}

}  // namespace
}  // namespace kivrel
