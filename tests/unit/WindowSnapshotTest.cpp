// The snapshot: which windows are kept, how their records read, and the lookups.
#include <gtest/gtest.h>

#include "DesktopFixture.h"

namespace kivrel {
namespace {

using test::DesktopFixture;

// One row of the exclusion table: a single window's properties and whether a snapshot keeps it.
// Neighbouring rows mostly differ in one property, so a failing name points at the rule that
// broke.
struct Exclusion {
    const char* name;
    std::string owner;
    // No value means the window has no title entry, which is distinct from an empty title; the
    // table drops both except for Finder.
    std::optional<std::string> title;
    // Size drops a window only when both sides are under 40: 39 by 39 goes, but 39 by 40 and 40 by
    // 10 stay.
    Rect frame;
    // Levels 3 and -20 are kept and 8 is dropped, unless the owner is the application allowed at
    // any level.
    std::int32_t layer;
    // Zero marks a window that is not shared, which the snapshot leaves out.
    std::int32_t sharing;
    bool kept;
};

// Well above the size limit, so rows using it are decided by another rule.
const Rect kNormal{100, 100, 400, 300};

// clang-format off
const Exclusion kExclusions[] = {
    {"ordinary window", "Terminal", "shell", kNormal, 0, 1, true},
    {"ignored application", "MercuryMoverAgent", "Mover", kNormal, 0, 1, false},
    {"untitled file manager window kept", "Finder", std::nullopt, kNormal, 0, 1, true},
    {"file manager window with empty title kept", "Finder", "", kNormal, 0, 1, true},
    {"untitled window dropped", "TextMate", std::nullopt, kNormal, 0, 1, false},
    {"empty title dropped", "Terminal", "", kNormal, 0, 1, false},
    {"untitled Path Finder dropped", "Path Finder", std::nullopt, kNormal, 0, 1, false},
    {"owner and title pair", "Safari", "Search History", kNormal, 0, 1, false},
    {"title compared with case", "Safari", "search history", kNormal, 0, 1, true},
    {"palette with spaces", "Microsoft Word", " Scrapbook ", kNormal, 0, 1, false},
    {"palette without spaces", "Microsoft Word", "Scrapbook", kNormal, 0, 1, false},
    {"pair needs its owner", "Terminal", "Scrapbook", kNormal, 0, 1, true},
    {"39 by 39 dropped", "Terminal", "t", {0, 0, 39, 39}, 0, 1, false},
    {"39 by 40 kept", "Terminal", "t", {0, 0, 39, 40}, 0, 1, true},
    {"40 by 39 kept", "Terminal", "t", {0, 0, 40, 39}, 0, 1, true},
    {"40 by 10 kept", "Terminal", "t", {0, 0, 40, 10}, 0, 1, true},
    {"not shared", "Terminal", "shell", kNormal, 0, 0, false},
    {"floating level kept", "Terminal", "palette", kNormal, 3, 1, true},
    {"level 8 dropped", "Terminal", "menu", kNormal, 8, 1, false},
    {"level 8 of the any-level application kept", "Proportional", "grid", kNormal, 8, 1, true},
    {"negative level kept", "Terminal", "desktop", kNormal, -20, 1, true},
};
// clang-format on

TEST(WindowSnapshot, ExclusionRules) {
    for (const Exclusion& c : kExclusions) {
        SCOPED_TRACE(c.name);
        DesktopFixture f;
        f.add(7, c.frame, c.owner, c.title, c.layer, c.sharing);
        // The window is alone on a fresh desktop, so the snapshot's size says directly whether it
        // was kept.
        EXPECT_EQ(f.snapshot().size(), c.kept ? 1u : 0u);
    }
}

TEST(WindowSnapshot, RecordsConvertFramesAndCountKeptWindowsOnly) {
    DesktopFixture f;
    WindowInfo w;
    w.number = 5;
    w.ownerPID = 77;
    w.ownerName = std::nullopt;
    w.title = "Report";
    // Added to the desktop directly, these bounds need converting: on the 900-high screen, y
    // becomes 900 - 50 - 300 = 550.
    w.bounds = {100, 50, 400, 300};  // the system's top-left-origin bounds
    f.desktop.addWindowAtBack(w);
    // Dropped for its size; it sits between the two kept windows to show that it leaves no gap in
    // their order values.
    f.add(6, {0, 0, 10, 10}, "Tiny", "dropped");
    f.add(8, {10, 10, 100, 100}, "Finder", std::nullopt, 3);

    ASSERT_EQ(f.snapshot(), (std::vector<std::uint32_t>{5, 8}));
    const WindowRecord& first = f.windows.objectAtIndex(0);
    // A missing owner name gets a placeholder instead of an empty string.
    EXPECT_EQ(first.appName, "unknown");
    EXPECT_EQ(first.windowPID, 77);
    EXPECT_EQ(first.windowName, "Report");
    EXPECT_EQ(first.windowRect, (Rect{100, 550, 400, 300}));
    EXPECT_EQ(first.windowOrder, 0);
    const WindowRecord& second = f.windows.objectAtIndex(1);
    // A missing title is recorded as one space, so a kept Finder window without a title still has
    // a non-empty name.
    EXPECT_EQ(second.windowName, " ");  // no title entry
    EXPECT_EQ(second.windowOrder, 1);   // the dropped window did not count
    EXPECT_EQ(second.windowLevel, 3);
}

TEST(WindowSnapshot, OverviewIsDetectedAndReset) {
    DesktopFixture f;
    f.add(1, kNormal, "Terminal", "shell");
    f.add(2, {0, 0, 1440, 900}, "Dock", "overview", 4);
    // The Dock's window only raises the overview flag; it is not itself among the windows kept.
    EXPECT_EQ(f.snapshot(), std::vector<std::uint32_t>{1});
    EXPECT_TRUE(f.windows.inExpose());
    f.desktop.closeWindow(2);
    // The flag follows the latest snapshot: without a new one, closing the window would not be
    // seen.
    f.snapshot();
    EXPECT_FALSE(f.windows.inExpose());
    // Level 499 marks the overview just as level 4 does.
    f.add(3, {0, 0, 1440, 900}, "Dock", "overview", 499);
    f.snapshot();
    EXPECT_TRUE(f.windows.inExpose());
}

TEST(WindowSnapshot, NoWindowListGivesAnEmptySnapshot) {
    DesktopFixture f;
    // This window would set the overview flag if it could be read, so the false below comes from
    // the unavailable list.
    f.add(1, kNormal, "Dock", "overview", 4);
    f.desktop.setWindowListAvailable(false);
    EXPECT_TRUE(f.snapshot().empty());
    EXPECT_FALSE(f.windows.inExpose());
    EXPECT_EQ(f.windows.topWindowID(), 0u);
    EXPECT_EQ(f.windows.topNormalWindowID(), 0u);
}

TEST(WindowSnapshot, LookupsAnswerNeutralValuesForUnknownWindows) {
    DesktopFixture f;
    f.add(1, kNormal, "Terminal", "shell");
    f.snapshot();
    // Unknown is -1 here because 0 is a valid index; lookups that return window numbers use 0
    // instead.
    EXPECT_EQ(f.windows.indexForWindowWithID(99), -1);
    EXPECT_EQ(f.windows.dictForWindowID(99), nullptr);
    EXPECT_EQ(f.windows.PIDForWindowID(99), 0);
    EXPECT_EQ(f.windows.NameForWindowWithID(99), "");
    EXPECT_EQ(f.windows.AppForWindowWithID(99), "");
    EXPECT_EQ(f.windows.levelForWindowWithID(99), 0);
    EXPECT_EQ(f.windows.rectForWindowWithID(99), kZeroRect);
    // With one window kept, index 1 is the first past the end; it and negative indexes are
    // answered without failing.
    EXPECT_EQ(f.windows.windowIDAtIndex(1), 0u);
    EXPECT_EQ(f.windows.windowIDAtIndex(-1), 0u);
    EXPECT_EQ(f.windows.PIDAtIndex(5), 0);
    EXPECT_EQ(f.windows.rectAtIndex(5), kZeroRect);
    EXPECT_FALSE(f.windows.indexExists(1));
    EXPECT_TRUE(f.windows.indexExists(0));
    EXPECT_EQ(f.windows.NameForWindowWithID(1), "shell");
    EXPECT_EQ(f.windows.AppForWindowWithID(1), "Terminal");
    EXPECT_EQ(f.windows.PIDForWindowID(1), 1001);
}

TEST(WindowSnapshot, NarrowingKeepsOrderValues) {
    DesktopFixture f;
    f.add(1, kNormal, "Kivrel", "normal");
    f.add(2, kNormal, "Other", "floating", 3);
    f.add(3, kNormal, "Kivrel", "tutorial", 3);
    f.add(4, kNormal, "Kivrel", "second tutorial", 3);
    f.snapshot();
    EXPECT_EQ(f.windows.topNormalWindowID(), 1u);
    // The filters narrow the snapshot in place and add up: the first leaves 1, 3 and 4, the second
    // only 3 and 4.
    f.windows.filterWindowsFor("Kivrel");
    f.windows.filterWindowsForLevel(3);
    ASSERT_EQ(f.windows.count(), 2u);
    EXPECT_EQ(f.windows.indexForWindowWithID(3), 0);
    // Window 3 is now at index 0 but keeps order 2 from the full snapshot, so order values must
    // not be used as indexes after filtering.
    EXPECT_EQ(f.windows.dictForWindowID(3)->windowOrder, 2);
    EXPECT_EQ(f.windows.topNormalWindowID(), 0u);  // only floating windows are left
    EXPECT_EQ(f.windows.topWindowID(), 3u);
    // The two windows left are owned by "Kivrel", so the lower-case name matches neither and
    // empties the list.
    f.windows.filterWindowsFor("kivrel");  // exact, case-sensitive
    EXPECT_EQ(f.windows.count(), 0u);
}

TEST(WindowSnapshot, TheSharedInstanceIsCreatedOnce) {
    DesktopFixture f;
    WindowServices services{f.desktop, f.desktop, f.settings};
    // The first call hands over the services; later calls return the same instance, with or
    // without them.
    TBXWindowArray* first = TBXWindowArray::sharedTBXWindowArray(&services);
    // Stops the test on null, since first is dereferenced at the end.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TBXWindowArray::sharedTBXWindowArray(), first);
    EXPECT_EQ(TBXWindowArray::sharedTBXWindowArray(&services), first);
    EXPECT_FALSE(first->checkBackEdge());
}

}  // namespace
}  // namespace kivrel
