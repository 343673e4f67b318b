// Overlap geometry: uncovered pieces, coverage, stacks and the walk under a window.
#include <gtest/gtest.h>

#include "DesktopFixture.h"

namespace kivrel {
namespace {

using test::DesktopFixture;

TEST(Rectangles, TouchingEdgesDoNotIntersect) {
    const Rect a{0, 0, 100, 100};
    // The two share only the unit square from 99 to 100 on both axes, which is enough; a rectangle
    // starting at 100 meets the edge and shares no area.
    EXPECT_TRUE(intersects(a, {99, 99, 10, 10}));
    EXPECT_FALSE(intersects(a, {100, 0, 10, 10}));
    EXPECT_FALSE(intersects(a, {0, 100, 10, 10}));
    // A zero or negative side makes a rectangle empty, so it intersects nothing even when its
    // origin lies inside a.
    EXPECT_FALSE(intersects(a, {10, 10, 0, 5}));
    EXPECT_FALSE(intersects(a, {10, 10, 5, -1}));
    // The overlap runs from 50 to 100 across and from 60 to 100 up, hence 50 by 40.
    EXPECT_EQ(intersection(a, {50, 60, 100, 100}), (Rect{50, 60, 50, 40}));
    EXPECT_EQ(intersection(a, {200, 0, 10, 10}), kZeroRect);
    EXPECT_EQ(unionRect(kZeroRect, a), a);
    // An empty rectangle adds nothing to a union, whichever side it stands on; two empty ones give
    // kZeroRect rather than either origin.
    EXPECT_EQ(unionRect(a, {10, 10, 0, 50}), a);
    EXPECT_EQ(unionRect(kZeroRect, {1, 1, 0, 0}), kZeroRect);
    // The union spans -10 to 100 across and 0 to 150 up, so it is 110 by 150.
    EXPECT_EQ(unionRect(a, {-10, 50, 20, 100}), (Rect{-10, 0, 110, 150}));
}

// Pieces come in a fixed order: above, left, right, below, and the comparison depends on it. The
// strips above and below take the back window's full width, those at the sides only the height of
// the overlap. A strip above or to the right starts one point past the front window's edge but
// keeps the full remaining size: with the front ending at 80 and the back at 100, the strip above
// starts at 81 and is 20 high.
TEST(UncoveredPieces, CutAroundTheWindowsInFront) {
    struct Case {
        const char* name;
        Rect front, back;
        PieceList pieces;
    };
    // clang-format off
    const Case cases[] = {
        {"identical frames leave nothing", {0, 0, 100, 100}, {0, 0, 100, 100}, {}},
        {"corner overlap leaves above and right",
         {0, 0, 100, 100},
         {50, 50, 100, 100},
         {{50, 101, 100, 50}, {101, 50, 50, 50}}},
        {"touching edge keeps the whole frame", {0, 0, 100, 100}, {100, 0, 50, 50}, {{100, 0, 50, 50}}},
        {"window in the middle leaves four pieces",
         {40, 40, 40, 40},
         {0, 0, 100, 100},
         {{0, 81, 100, 20}, {0, 40, 40, 40}, {81, 40, 20, 40}, {0, 0, 100, 40}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopFixture f;
        f.add(1, c.front);
        f.add(2, c.back);
        f.snapshot();
        // Windows are added front to back, so index 1 is the back window and index 0 the one that
        // cuts it.
        EXPECT_EQ(f.windows.uncoveredRectsAtIndex(1), c.pieces);
        EXPECT_EQ(f.windows.windowIsCoveredAtIndex(1), c.pieces.empty());
        // Nothing lies in front of index 0, so its only piece is its whole frame.
        EXPECT_EQ(f.windows.uncoveredRectsAtIndex(0), PieceList{c.front});
    }
}

TEST(UncoveredPieces, UnknownIndexesAndCoverageByIndex) {
    DesktopFixture f;
    f.add(1, {0, 0, 100, 100});
    f.add(2, {0, 0, 100, 100});
    f.snapshot();
    // An index outside the snapshot answers one zero rectangle, not an empty list, because an
    // empty list means fully covered.
    EXPECT_EQ(f.windows.uncoveredRectsAtIndex(7), PieceList{kZeroRect});
    EXPECT_EQ(f.windows.uncoveredRectsAtIndex(-1), PieceList{kZeroRect});
    // Only windows in front of the index count: the window at index 0 does not cover a rectangle
    // at its own level, but does so for index 1.
    EXPECT_FALSE(f.windows.rectIsCoveredAtIndex({0, 0, 10, 10}, 0));  // nothing covers the front
    EXPECT_TRUE(f.windows.rectIsCoveredAtIndex({0, 0, 10, 10}, 1));
}

TEST(Coverage, ByASetOfWindows) {
    auto windows = [](std::initializer_list<Rect> frames) {
        std::vector<WindowRecord> records;
        // Only the frames differ between these records; number, names, order and level are filler.
        for (const Rect& r : frames) records.push_back({1, "", 0, "", r, 0, 0});
        return records;
    };
    const Rect r{0, 0, 10, 10};
    EXPECT_TRUE(TBXWindowArray::rectIsCoveredbyWindows(r, windows({{0, 0, 10, 10}})));
    // Coverage is judged by area: two halves of 50 add up to the 100 of r, while one half alone in
    // the next case leaves 50 open.
    EXPECT_TRUE(TBXWindowArray::rectIsCoveredbyWindows(r, windows({{0, 0, 5, 10}, {5, 0, 5, 10}})));
    EXPECT_FALSE(TBXWindowArray::rectIsCoveredbyWindows(r, windows({{0, 0, 5, 10}})));
    EXPECT_FALSE(TBXWindowArray::rectIsCoveredbyWindows(r, windows({})));
    EXPECT_FALSE(TBXWindowArray::rectIsCoveredbyWindows(r, windows({{20, 20, 5, 5}})));
    // Pairwise overlaps are subtracted once each: 60 + 60 - 20 = 100 covers.
    EXPECT_TRUE(TBXWindowArray::rectIsCoveredbyWindows(r, windows({{0, 0, 6, 10}, {4, 0, 6, 10}})));
    // Three pieces sharing a part subtract it three times and fall short.
    EXPECT_FALSE(TBXWindowArray::rectIsCoveredbyWindows(
        r, windows({{0, 0, 6, 10}, {4, 0, 6, 10}, {2, 0, 6, 10}})));
}

TEST(WindowAbove, NearestVisibleOverlappingWindowInFront) {
    DesktopFixture f;
    f.add(1, {0, 0, 50, 50});  // hidden entirely behind 2? no: in front of all
    f.add(2, {300, 300, 100, 100});
    f.add(3, {0, 0, 200, 200});
    f.add(4, {10, 10, 30, 30});  // covered by 1
    f.add(5, {20, 20, 100, 100});
    f.snapshot();
    // Going forward from 5, window 4 overlaps it but is hidden behind 1 and is passed over; 3 is
    // the next that overlaps and still shows.
    EXPECT_EQ(f.windows.windowAboveWindowID(5), 3u);
    // Zero is the answer for the frontmost window, distinct from a window's own number, which
    // means that windows lie in front but none overlaps it.
    EXPECT_EQ(f.windows.windowAboveWindowID(1), 0u);
    EXPECT_EQ(f.windows.windowAboveWindowID(2), 2u);    // nothing overlaps it in front
    EXPECT_EQ(f.windows.windowAboveWindowID(99), 99u);  // unknown window answers itself
}

TEST(Stacks, ChainsOfOverlapsFormOnePile) {
    DesktopFixture f;
    f.add(1, {0, 0, 100, 100});    // A
    f.add(2, {90, 0, 100, 100});   // B overlaps A
    f.add(3, {180, 0, 100, 100});  // E overlaps B only
    f.add(4, {600, 600, 50, 50});  // D touches nothing
    f.add(5, {280, 0, 50, 50});    // touches E's edge only
    f.snapshot();
    // Lists a stack's members in the snapshot's front-to-back order, so the expectations do not
    // depend on how a Stack orders its contents.
    auto ids = [&](const Stack& s) {
        std::vector<std::uint32_t> v;
        for (std::uint32_t i = 0; i < f.windows.count(); ++i)
            if (TBXWindowArray::stackContainsWindowWithID(s, f.windows.windowIDAtIndex(i)))
                v.push_back(f.windows.windowIDAtIndex(i));
        return v;
    };
    // Windows 1 and 3 do not touch; they share a pile only through 2, and the pile is the same
    // whichever member it is asked for.
    EXPECT_EQ(ids(f.windows.stackOfWindow(1)), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(ids(f.windows.stackOfWindow(3)), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(ids(f.windows.stackOfWindow(4)), (std::vector<std::uint32_t>{4}));
    // Window 3 ends at 180 + 100 = 280, exactly where 5 begins, and a shared edge does not join
    // piles.
    EXPECT_EQ(ids(f.windows.stackOfWindow(5)), (std::vector<std::uint32_t>{5}));
    Stack pile = f.windows.stackOfWindow(2);
    EXPECT_EQ(f.windows.topOfStack(pile), 1u);
    EXPECT_EQ(f.windows.bottomOfStack(pile), 3u);
    // Within a pile the window above is the next member towards the front; the top member has none
    // and gives 0.
    EXPECT_EQ(f.windows.windowIDAboveWindowID(3, pile), 2u);
    EXPECT_EQ(f.windows.windowIDAboveWindowID(1, pile), 0u);
    EXPECT_EQ(f.windows.topOfStack({}), 0u);
    EXPECT_EQ(f.windows.bottomOfStack({}), 1u);  // the frontmost window
    EXPECT_EQ(f.windows.topOfStackWithWindow(1), 1u);
    // Here the answer is 2, although the whole pile's top is 1: window 3 overlaps 2 directly but
    // not 1. In the same way the bottom for window 1 is 2, not 3.
    EXPECT_EQ(f.windows.topOfStackWithWindow(3), 2u);
    EXPECT_EQ(f.windows.bottomOfStackWithWindow(1), 2u);
    EXPECT_EQ(f.windows.bottomOfStackWithWindow(4), 4u);
}

TEST(Stacks, UnderWalksDownThePileAndStartsAgainAtTheTop) {
    // A pile at positions 2, 5 and 7 among windows elsewhere.
    DesktopFixture f;
    // These frames overlap nothing, so they sit between the pile's members in the stacking order
    // without belonging to it.
    const Rect apart[] = {{1000, 800, 50, 50},
                          {1100, 800, 50, 50},
                          {1200, 800, 50, 50},
                          {1300, 800, 50, 50},
                          {1000, 700, 50, 50}};
    f.add(10, apart[0]);
    f.add(11, apart[1]);
    f.add(12, {0, 0, 300, 300});
    f.add(13, apart[2]);
    f.add(14, apart[3]);
    f.add(15, {100, 100, 300, 300});
    f.add(16, apart[4]);
    f.add(17, {200, 200, 300, 300});
    f.snapshot();
    std::uint32_t at = 15;
    std::vector<std::uint32_t> walk;
    // Each answer is the next starting point: 15 goes down to 17, the bottom wraps to 12 at the
    // top, and 12 leads back to 15.
    for (int i = 0; i < 3; ++i) walk.push_back(at = f.windows.windowUnderWindowID(at));
    EXPECT_EQ(walk, (std::vector<std::uint32_t>{17, 12, 15}));
    EXPECT_EQ(f.windows.windowUnderWindowID(10), 10u);  // alone in its pile
    // An unknown window gives 0 here, whereas windowAboveWindowID returns the unknown number
    // itself.
    EXPECT_EQ(f.windows.windowUnderWindowID(99), 0u);   // unknown
}

// The answer needs both the right owner for the window asked about and a panel of exactly 103;
// 103.5 already fails. The panel belongs to another owner in each case, so it need not share the
// application's name.
TEST(WholeApplicationRaise, OnlyForItsApplicationWithAPanelExactly103High) {
    struct Case {
        const char* owner;
        float panelHeight;
        bool all;
    };
    const Case cases[] = {
        {"Decompose", 103, true}, {"Decompose", 103.5f, false}, {"Terminal", 103, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        DesktopFixture f;
        f.add(1, {0, 0, 400, 300}, c.owner, "main");
        f.add(2, {500, 0, 200, c.panelHeight}, "Other", "panel");
        // No snapshot is taken beforehand; the call makes its own, which the count below confirms.
        EXPECT_EQ(f.windows.showAllWindowsFor(1), c.all);
        EXPECT_EQ(f.windows.count(), 2u);  // it took a snapshot
    }
    DesktopFixture f;
    // With no windows at all, the unknown number 5 answers false.
    EXPECT_FALSE(f.windows.showAllWindowsFor(5));
}

TEST(CurrentLocation, AsksTheSystemForOneWindowNow) {
    DesktopFixture f;
    f.add(1, {100, 550, 400, 300});
    f.add(2, {0, 0, 100, 100});
    f.snapshot();
    // The desktop takes top-left-origin bounds while the window model measures from the bottom, so
    // on a screen 900 high the new y reads 900 - 20 - 100 = 780.
    f.desktop.moveWindow(2, {10, 20, 100, 100});  // top-left origin
    EXPECT_EQ(f.windows.currentLocationOfWindowWIthID(2), (Rect{10, 780, 100, 100}));
    EXPECT_EQ(f.windows.rectForWindowWithID(2), (Rect{0, 0, 100, 100}));  // the snapshot stays
    EXPECT_EQ(f.windows.currentLocationOfWindowWIthID(1), (Rect{100, 550, 400, 300}));
    f.desktop.closeWindow(2);
    // The closed window is still in the snapshot, yet the live query answers the zero rectangle;
    // it does the same when the system gives no window list.
    EXPECT_EQ(f.windows.currentLocationOfWindowWIthID(2), kZeroRect);
    f.desktop.setWindowListAvailable(false);
    EXPECT_EQ(f.windows.currentLocationOfWindowWIthID(1), kZeroRect);
}

}  // namespace
}  // namespace kivrel
