// What the GNOME Shell extension reports, mapped onto the window list's records: the
// recorded payload tests/data/gnome-windows.json (ListWindows, ListMonitors in the
// interface's tuple order), and the signatures the agent reads against the interface file.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "gnome/GnomeRecords.h"
#include "gnome/GnomeShell.h"

namespace kivrel {
namespace {

using nlohmann::json;

struct Payload {
    std::vector<GnomeWindowRecord> windows;
    std::vector<GnomeMonitorRecord> monitors;
};

Payload recorded() {
    std::ifstream in(std::string(KIVREL_TEST_DATA) + "/gnome-windows.json");
    const json doc = json::parse(in);
    Payload p;
    for (const json& m : doc["monitors"])
        p.monitors.push_back({m[0], m[1], m[2], m[3], m[4], m[5]});
    for (const json& w : doc["windows"])
        p.windows.push_back({w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10],
                             w[11], w[12], w[13]});
    return p;
}

TEST(GnomeRecords, TheCurrentWorkspacesWindowsFrontToBackInDevicePixels) {
    const Payload p = recorded();
    std::map<std::uint64_t, std::uint32_t> numbers;
    std::vector<WindowInfo> windows =
        GnomeRecords::windowsOf(p.windows, p.monitors, [&](std::uint64_t id) {
            return numbers.emplace(id, static_cast<std::uint32_t>(numbers.size() + 1))
                .first->second;
        });
    struct Expected {
        std::uint64_t id;
        std::int32_t pid;  // 0: the window stands for itself (minus its number)
        std::optional<std::string> owner;
        std::string title;
        Rect bounds;
        std::int32_t layer;
    };
    // The minimized window and the other workspace's are left out; a window on all
    // workspaces stays; the overlay is left to the session (it knows its own process).
    const std::vector<Expected> expected{
        // On the scale-2 monitor: the corner stays at 1440, offsets and sizes double.
        {4294967301u, 4211, "foot", "~ : bash", {1560, 200, 1200, 800}, 0},
        {12, 4302, "gtk_window.py", "Notes", {100, 80, 600, 400}, 3},
        {13, 999, "KivrelAgent", "Kivrel overlay", {200, 200, 300, 200}, 0},
        {16, 0, "org.example.NoPid", "no process", {40, 500, 320, 240}, 0},
        // A monitor the shell did not list: logical pixels as they are.
        {17, 4500, std::nullopt, "", {50, 60, 70, 80}, 0},
    };
    ASSERT_EQ(windows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const WindowInfo& w = windows[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.title);
        EXPECT_EQ(w.number, numbers.at(e.id));
        EXPECT_EQ(w.ownerPID, e.pid ? e.pid : -static_cast<std::int32_t>(w.number));
        EXPECT_EQ(w.ownerName, e.owner);
        EXPECT_EQ(w.title, e.title);
        EXPECT_EQ(std::tuple(w.bounds.x, w.bounds.y, w.bounds.width, w.bounds.height),
                  std::tuple(e.bounds.x, e.bounds.y, e.bounds.width, e.bounds.height));
        EXPECT_EQ(w.layer, e.layer);
        EXPECT_TRUE(w.onScreen);
    }
}

TEST(GnomeRecords, ThePrimaryMonitorComesFirstInDevicePixels) {
    const std::vector<GnomeMonitorRecord> monitors = GnomeRecords::mainFirst(recorded().monitors);
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_TRUE(monitors[0].primary);
    const Rect main = monitors[0].device(), other = monitors[1].device();
    EXPECT_EQ(std::tuple(main.x, main.y, main.width, main.height),
              std::tuple(1440.f, 0.f, 2560.f, 1600.f));
    EXPECT_EQ(std::tuple(other.x, other.y, other.width, other.height),
              std::tuple(0.f, 0.f, 1440.f, 900.f));
}

/// The signature of each method's out argument and each signal in the interface file.
std::map<std::string, std::string> signaturesInInterfaceFile() {
    QFile file(KIVREL_GNOME_INTERFACE);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << KIVREL_GNOME_INTERFACE;
    QXmlStreamReader xml(&file);
    std::map<std::string, std::string> signatures;
    std::string member;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == u"method" || xml.name() == u"signal") {
            member = a.value("name").toString().toStdString();
            signatures[member];
        } else if (xml.name() == u"arg" && a.value("direction") != u"in") {
            signatures[member] += a.value("type").toString().toStdString();
        }
    }
    return signatures;
}

TEST(GnomeRecords, TheAgentReadsWhatTheInterfaceFileDeclares) {
    const std::map<std::string, std::string> declared = signaturesInInterfaceFile();
    const std::pair<const char*, const char*> read[] = {
        {"ListWindows", GnomeShell::kWindowsSignature},
        {"ListMonitors", GnomeShell::kMonitorsSignature},
        {"ChordPressed", GnomeShell::kChordPressedSignature},
        {"Key", GnomeShell::kKeySignature},
        {"Activate", "b"},
        {"SetChords", "as"},
        {"BeginKeyboard", "b"},
        {"EndKeyboard", ""},
        {"ShowOverlay", "b"},
        {"HideOverlay", ""},
    };
    for (const auto& [member, signature] : read) {
        ASSERT_TRUE(declared.count(member)) << member;
        EXPECT_EQ(declared.at(member), signature) << member;
    }
}

}  // namespace
}  // namespace kivrel
