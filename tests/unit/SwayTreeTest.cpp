// Sway's layout tree as the window model reads it, and the bindings the agent installs.
#include <gtest/gtest.h>

#include <fstream>

#include "base/ModifierMask.h"
#include "sway/SwayBindings.h"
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
        // On the output at scale 2 as in sway's layout: logical pixels, as on the other.
        {22, {1440, 0, 960, 540}, "mpv", 105, true},
        {23, {1500, 50, 400, 400}, "foot", 106, true},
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
    EXPECT_EQ(outputs[0].logical, (Rect{0, 0, 1440, 900}));
    EXPECT_EQ(outputs[1].logical, (Rect{1440, 0, 960, 540}));
    EXPECT_EQ(outputs[1].scale, 2.0);
}

TEST(SwayBindingsTest, BindingsForTheModifiersAndCommandKeysAndTheirEvents) {
    const std::uint32_t ctrlAlt = kEventFlagControl | kEventFlagAlternate;
    const std::vector<std::string> bindings = SwayBindings::bindings(ctrlAlt, {124, 44, 124, -1});
    EXPECT_EQ(bindings, (std::vector<std::string>{
                            "bindsym --no-repeat Mod1+Control_L nop kivrel flags",
                            "bindsym --no-repeat Mod1+Control_R nop kivrel flags",
                            "bindsym --no-repeat Ctrl+Alt_L nop kivrel flags",
                            "bindsym --no-repeat Ctrl+Alt_R nop kivrel flags",
                            "bindsym --no-repeat Ctrl+Mod1+Right nop kivrel key 124",
                            "bindsym --no-repeat Ctrl+Mod1+slash nop kivrel key 44",
                        }));
    EXPECT_EQ(SwayBindings::unbindings({bindings[0], bindings[4]}),
              (std::vector<std::string>{"unbindsym --no-repeat Mod1+Control_L",
                                        "unbindsym --no-repeat Ctrl+Mod1+Right"}));

    auto event = [](const char* command, std::vector<std::string> state, const char* symbol) {
        return nlohmann::json{
            {"change", "run"},
            {"binding", {{"command", command}, {"event_state_mask", state}, {"symbol", symbol}}}};
    };
    // Alt pressed while Ctrl is held: both are down now.
    auto flags = SwayBindings::read(event("nop kivrel flags", {"Control"}, "Alt_L"));
    ASSERT_TRUE(flags);
    EXPECT_EQ(flags->kind, SwayBindings::Event::kFlags);
    EXPECT_EQ(flags->flags, ctrlAlt);
    auto key = SwayBindings::read(event("nop kivrel key 124", {"Control", "Mod1"}, "Right"));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->kind, SwayBindings::Event::kKey);
    EXPECT_EQ(key->keyCode, 124);
    EXPECT_EQ(key->flags, ctrlAlt);
    // Other bindings and broken commands are none of the agent's.
    for (const char* other : {"nop test-marker", "exec foot", "nop kivrel key", "nop kivrel key 7x",
                              "nop kivrel key 70000", "nop kivrel jump"})
        EXPECT_FALSE(SwayBindings::read(event(other, {}, "a"))) << other;
    EXPECT_FALSE(SwayBindings::read(nlohmann::json::parse(R"({"binding": {"command": 3}})")));
}

}  // namespace
}  // namespace kivrel
