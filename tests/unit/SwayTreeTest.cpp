// Sway's layout tree as the window model reads it, the IPC's framing, and the bindings
// the agent installs.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "base/ModifierMask.h"
#include "sway/SwayBindings.h"
#include "sway/SwayFrames.h"
#include "sway/SwayTree.h"

namespace kivrel {
namespace {

nlohmann::json treeFixture() {
    std::ifstream in(std::string(KIVREL_TEST_DATA) + "/sway-tree.json");
    return nlohmann::json::parse(in);
}

TEST(SwayTreeTest, TheVisibleWorkspacesWindowsFrontToBackWithTheirFrames) {
    std::uint32_t focused = 0;
    const std::vector<WindowInfo> windows = SwayTree::windowsOf(treeFixture(), focused);
    // The focused output first; there the fullscreen view first. On the other output the
    // floating views in focus order above the tiled ones, a tabbed container's front
    // tab before its hidden one; the scratchpad and workspace 2 are left out.
    std::vector<std::uint32_t> order;
    for (const WindowInfo& w : windows) order.push_back(w.number);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{22, 23, 12, 11, 5, 10, 9}));
    EXPECT_EQ(focused, 5u);

    struct Expected {
        std::uint32_t number;
        Rect bounds;
        const char* owner;
        std::int32_t pid;
        bool onScreen;
    };
    const Expected cases[] = {
        // The output at scale 2 keeps its corner; what lies on it doubles from there.
        {22, {1440, 0, 1920, 1080}, "mpv", 105, true},
        {23, {1560, 100, 800, 800}, "foot", 106, true},
        // A floating view's title bar lies above its rect.
        {12, {200, 200, 400, 325}, "foot", -12, true},  // no pid: an application of its own
        {5, {0, 0, 720, 900}, "org.gnome.TextEditor", 100, true},
        {10, {720, 0, 720, 900}, "XTerm", 102, true},  // an XWayland view: its X11 class
        {9, {720, 0, 720, 900}, "foot", 101, false},   // the tab behind
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.number);
        auto w = std::find_if(windows.begin(), windows.end(),
                              [&](const WindowInfo& i) { return i.number == c.number; });
        ASSERT_NE(w, windows.end());
        EXPECT_EQ(w->bounds, c.bounds);
        EXPECT_EQ(w->ownerName, c.owner);
        EXPECT_EQ(w->ownerPID, c.pid);
        EXPECT_EQ(w->onScreen, c.onScreen);
    }
}

TEST(SwayTreeTest, OutputsInTheWindowListsSpace) {
    const auto tree = treeFixture();
    const std::vector<SwayOutput> outputs = SwayTree::outputsOf(tree["nodes"]);
    ASSERT_EQ(outputs.size(), 2u);  // not the scratchpad's
    EXPECT_EQ(outputs[0].device(), (Rect{0, 0, 1440, 900}));
    EXPECT_EQ(outputs[1].device(), (Rect{1440, 0, 1920, 1080}));
}

TEST(SwayTreeTest, FieldsOfAnotherTypeOrSizeCountAsAbsentAndThrowNothing) {
    // Records sway never sends: each is mapped without an exception, the odd field as
    // if it were absent.
    const char* views[] = {
        R"({"id": "5", "type": "con", "pid": 7, "rect": {"x": "0"}})",
        R"({"id": 5, "type": "con", "pid": 7, "layout": 3, "nodes": {}})",
        R"({"id": 5, "type": "con", "pid": 1e300, "visible": "yes", "focused": 1})",
        R"({"id": 1e300, "type": "con", "pid": -4, "rect": {"x": 1e300, "width": -1e300}})",
        R"({"id": 18446744073709551615, "type": "con", "pid": 7, "fullscreen_mode": "full"})",
        R"({"id": 5, "type": "con", "pid": 7, "deco_rect": [], "window_properties": 3})",
        R"({"id": 5, "type": "con", "pid": 7, "name": 12, "app_id": {}})",
    };
    for (const char* view : views) {
        SCOPED_TRACE(view);
        const nlohmann::json tree = nlohmann::json::parse(
            std::string(R"({"nodes": [{"type": "output", "name": "A", "scale": "2",)") +
            R"("current_workspace": "1", "focus": [5, "x", 5], "nodes": [{"type": "workspace",)" +
            R"("name": "1", "focus": {"5": 5}, "nodes": [)" + view + "]}]}]}");
        std::uint32_t focused = 0;
        std::vector<WindowInfo> windows;
        EXPECT_NO_THROW(windows = SwayTree::windowsOf(tree, focused));
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(focused, 0u);
        EXPECT_TRUE(windows[0].onScreen);
    }
    // Containers nested past any layout of sway's are left out, without a deep recursion.
    std::string deep = R"({"type": "con", "pid": 7, "id": 9})";
    for (int i = 0; i < 5000; ++i) deep = R"({"type": "con", "nodes": [)" + deep + "]}";
    std::uint32_t focused = 0;
    const nlohmann::json tree = nlohmann::json::parse(
        R"({"nodes": [{"type": "output", "name": "A", "current_workspace": "1", "nodes": [)"
        R"({"type": "workspace", "name": "1", "nodes": [)" +
        deep + "]}]}]}");
    EXPECT_TRUE(SwayTree::windowsOf(tree, focused).empty());
}

TEST(SwayFramesTest, BytesThatAreNoUtf8AreMendedAndTheMessageStillCounts) {
    struct Case {
        std::string bytes, repaired;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"caf\xe9", "caf\xef\xbf\xbd"},                            // Latin-1
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // an overlong slash
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
        {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // past U+10FFFF
        {"ab\xe2\x82", "ab\xef\xbf\xbd\xef\xbf\xbd"},                              // cut short
        {"\x80x", "\xef\xbf\xbdx"},  // a stray continuation
    };
    for (const Case& c : cases) EXPECT_EQ(SwayFrames::repairedUtf8(c.bytes), c.repaired) << c.bytes;

    // A window whose title came from an X11 program in Latin-1, a payload that is no
    // JSON, then an ordinary event: each message counts on its own.
    SwayFrames frames;
    const std::string tree =
        R"({"nodes": [{"type": "output", "name": "A", "current_workspace": "1", "nodes": [)"
        R"({"type": "workspace", "name": "1", "nodes": [{"id": 5, "type": "con", "pid": 7,)"
        "\"name\": \"Caf\xe9 \xfc\"}]}]}]}";
    const std::string bytes = SwayFrames::frame(4, tree) + SwayFrames::frame(0x80000000u, "{oops") +
                              SwayFrames::frame(0x80000006u, R"({"change":"exit"})");
    // As the socket hands them over: in pieces.
    std::vector<SwayFrames::Message> messages;
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        frames.append(bytes.data() + at, std::min<std::size_t>(7, bytes.size() - at));
        while (auto m = frames.take()) messages.push_back(std::move(*m));
    }
    EXPECT_FALSE(frames.broken());
    ASSERT_EQ(messages.size(), 3u);
    std::uint32_t focused = 0;
    const std::vector<WindowInfo> windows = SwayTree::windowsOf(messages[0].payload, focused);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, "Caf\xef\xbf\xbd \xef\xbf\xbd");
    EXPECT_TRUE(messages[1].payload.is_discarded());
    EXPECT_EQ(messages[2].payload["change"], "exit");
}

TEST(SwayFramesTest, OnlyBrokenFramingBreaksTheStream) {
    const std::string ok = SwayFrames::frame(4, "{}");
    std::string huge = ok;
    const std::uint32_t length = 1u << 30;
    std::memcpy(huge.data() + 6, &length, 4);
    for (const std::string& bad : {std::string("i3-ipX") + ok.substr(6), huge}) {
        SwayFrames frames;
        const std::string bytes = ok + bad + ok;
        frames.append(bytes.data(), bytes.size());
        EXPECT_TRUE(frames.take());
        EXPECT_FALSE(frames.take());
        EXPECT_TRUE(frames.broken());
        EXPECT_FALSE(frames.take()) << "nothing after broken framing";
    }
}

TEST(SwayBindingsTest, BindingsForTheModifiersAndCommandKeysAndTheirEvents) {
    const std::uint32_t ctrlAlt = kEventFlagControl | kEventFlagAlternate;
    // Under a German layout the under key types a minus.
    const auto german = [](std::uint16_t key) -> std::optional<std::string> {
        if (key == 124) return "Right";
        if (key == 44) return "minus";
        return std::nullopt;
    };
    const std::vector<std::string> bindings =
        SwayBindings::bindings(ctrlAlt, {124, 44, 124, -1, 0xFFFF}, german, true);
    EXPECT_EQ(bindings, (std::vector<std::string>{
                            "bindsym --no-repeat Mod1+Control_L nop kivrel flags",
                            "bindsym --no-repeat --release Mod1+Control_L nop kivrel release",
                            "bindsym --no-repeat Mod1+Control_R nop kivrel flags",
                            "bindsym --no-repeat --release Mod1+Control_R nop kivrel release",
                            "bindsym --no-repeat Ctrl+Alt_L nop kivrel flags",
                            "bindsym --no-repeat --release Ctrl+Alt_L nop kivrel release",
                            "bindsym --no-repeat Ctrl+Alt_R nop kivrel flags",
                            "bindsym --no-repeat --release Ctrl+Alt_R nop kivrel release",
                            "bindsym Ctrl+Mod1+Right nop kivrel key 124",
                            "bindsym --release Ctrl+Mod1+Right nop kivrel keyup 124",
                            "bindsym Ctrl+Mod1+minus nop kivrel key 44",
                            "bindsym --release Ctrl+Mod1+minus nop kivrel keyup 44",
                        }));
    EXPECT_EQ(SwayBindings::unbindings({bindings[1], bindings[8], bindings[11]}),
              (std::vector<std::string>{"unbindsym --no-repeat --release Mod1+Control_L",
                                        "unbindsym Ctrl+Mod1+Right",
                                        "unbindsym --release Ctrl+Mod1+minus"}));
    // Starting at the first command key: no modifier is bound alone.
    const std::vector<std::string> keysOnly = SwayBindings::bindings(ctrlAlt, {124}, german, false);
    EXPECT_EQ(keysOnly,
              (std::vector<std::string>{"bindsym Ctrl+Mod1+Right nop kivrel key 124",
                                        "bindsym --release Ctrl+Mod1+Right nop kivrel keyup 124"}));

    auto event = [](const char* command, std::vector<std::string> state, const char* symbol) {
        return nlohmann::json{
            {"change", "run"},
            {"binding", {{"command", command}, {"event_state_mask", state}, {"symbol", symbol}}}};
    };
    struct Case {
        const char* command;
        std::vector<std::string> state;
        const char* symbol;
        SwayBindings::Event::Kind kind;
        std::uint32_t flags;
        std::uint16_t key;
    };
    const Case cases[] = {
        // Alt pressed while Ctrl is held: both are down now.
        {"nop kivrel flags", {"Control"}, "Alt_L", SwayBindings::Event::kFlags, ctrlAlt, 0},
        {"nop kivrel release",
         {"Control"},
         "Alt_L",
         SwayBindings::Event::kRelease,
         kEventFlagControl,
         0},
        {"nop kivrel key 124",
         {"Control", "Mod1"},
         "Right",
         SwayBindings::Event::kKey,
         ctrlAlt,
         124},
        {"nop kivrel keyup 44", {"Control", "Mod1"}, "", SwayBindings::Event::kKeyUp, ctrlAlt, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        auto e = SwayBindings::read(event(c.command, c.state, c.symbol));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_EQ(e->flags, c.flags);
        EXPECT_EQ(e->keyCode, c.key);
    }
    // Other bindings and broken commands are none of the agent's.
    for (const char* other :
         {"nop test-marker", "exec foot", "nop kivrel key", "nop kivrel key 7x",
          "nop kivrel key 70000", "nop kivrel jump", "nop kivrel flags 3", "nop kivrel keyup"})
        EXPECT_FALSE(SwayBindings::read(event(other, {}, "a"))) << other;
    EXPECT_FALSE(SwayBindings::read(nlohmann::json::parse(R"({"binding": {"command": 3}})")));
}

}  // namespace
}  // namespace kivrel
