// The direction search: the worked example, the sort orders on both axes, screen
// bands, piles, ties, wrap-around and the settings it reads.
#include <gtest/gtest.h>

#include <map>

#include "DesktopFixture.h"
#include "base/Constants.h"
#include "base/ValueFormatter.h"
#include "model/SelectionMoves.h"

namespace kivrel {
namespace {

using test::DesktopFixture;

// Builds small desktops in a DesktopFixture and checks which window a move selects. Windows are
// added front to back and frozen by snapshot(); after that a search takes the selected window and
// a side, and returns a window number or 0 for no target. The scenarios go through SelectionMoves
// and feed each result into the next move, while the other tests call forwardOverlapping and
// reverseOverlapping directly to pin down distances, sort orders and stored settings. Settings are
// read at each search, so a test may change them without a new snapshot. Frames are x, y, width
// and height, with y growing upward.
enum Move : std::size_t { kUp = 0, kRight = 1, kDown = 2, kLeft = 3, kUnder = 4 };

// One desktop and a walk over it. moves and expected run in parallel, so they need the same
// length. screens comes last because it has a default: a row that leaves it out gets a single 1440
// by 900 screen, and where it is given, its first entry is the main screen.
struct Scenario {
    const char* name;
    std::vector<std::pair<std::uint32_t, Rect>> windows;  // front to back
    std::map<std::string, Value> settings;
    std::uint32_t from;
    std::vector<Move> moves;
    std::vector<std::uint32_t> expected;  // after each move; 0 keeps the selection
    std::vector<Rect> screens = {{0, 0, 1440, 900}};
};

// Windows A, B and D of the worked example: A and B overlap, D stands alone.
// clang-format off
const std::vector<std::pair<std::uint32_t, Rect>> kExample = {
    {1, {100, 400, 500, 300}}, {2, {400, 300, 500, 300}}, {3, {1000, 100, 300, 200}}};

// A 2x2 grid of quarters (1 2 / 3 4) and a 3x3 grid (1 2 3 / 4 5 6 / 7 8 9), y upward.
const std::vector<std::pair<std::uint32_t, Rect>> kGrid2 = {
    {1, {0, 450, 720, 450}}, {2, {720, 450, 720, 450}}, {3, {0, 0, 720, 450}},
    {4, {720, 0, 720, 450}}};
// The cells touch but don't overlap, so no window is in another's pile and only the distances
// decide. Neighbouring centres are 480 apart across and 300 apart upward.
const std::vector<std::pair<std::uint32_t, Rect>> kGrid3 = {
    {1, {0, 600, 480, 300}}, {2, {480, 600, 480, 300}}, {3, {960, 600, 480, 300}},
    {4, {0, 300, 480, 300}}, {5, {480, 300, 480, 300}}, {6, {960, 300, 480, 300}},
    {7, {0, 0, 480, 300}},   {8, {480, 0, 480, 300}},   {9, {960, 0, 480, 300}}};
// Sets both axes, since a walk in the grids mixes horizontal and vertical moves.
const std::map<std::string, Value> kNearest = {{TBXHSort, Value::string("Nearest")},
                                               {TBXVSort, Value::string("Nearest")}};

// By default a forward move compares the edges on the side it heads for. Up from A in the example:
// the top edges are 700 for A, 600 for B and 300 for D; nothing is higher than 700, so the search
// wraps to the lowest, D. A window in the pile beats a nearer one outside it: with right edges at
// 300, 370 and 550, the distances are 70 outside and 250 inside, and 250 wins. Outside the pile a
// distance of 0 counts, which is why right in the 2x2 grid goes from 1 to 3.
const Scenario kScenarios[] = {
    {"example: right, right, right wraps to A", kExample, {}, 1, {kRight, kRight, kRight}, {2, 3, 1}},
    {"example: the way back retraces the way out", kExample, {}, 1,
     {kRight, kRight, kLeft, kLeft}, {2, 3, 2, 1}},
    {"example: up from A wraps to the lowest top edge", kExample, {}, 1, {kUp}, {3}},
    {"only window: nothing on any side", {{1, {100, 100, 200, 200}}}, {}, 1,
     {kUp, kRight, kDown, kLeft, kUnder}, {0, 0, 0, 0, 1}},
    {"wrap off: nothing to the right keeps the selection",
     {{1, {100, 100, 200, 200}}, {2, {500, 100, 200, 200}}},
     {{TBXHWrap, Value::boolean(false)}}, 2, {kRight, kLeft}, {0, 1}},
    {"distance 0 outside the pile beats a farther window",
     {{1, {100, 100, 200, 200}}, {3, {400, 100, 100, 100}}, {2, {200, 500, 100, 100}}}, {}, 1,
     {kRight}, {2}},
    {"in-pile window at distance 0 in front is never chosen, not even by wrap-around",
     {{1, {100, 100, 200, 200}}, {2, {150, 100, 150, 150}}}, {}, 2, {kRight}, {0}},
    {"in-pile window in front at a distance is chosen",
     {{1, {100, 100, 200, 200}}, {2, {150, 100, 150, 150}}}, {}, 2, {kLeft}, {1}},
    {"the pile is preferred to a nearer window outside it",
     {{1, {100, 100, 200, 200}}, {2, {320, 500, 50, 50}}, {3, {250, 150, 300, 100}}}, {}, 1,
     {kRight}, {3}},
    {"equal distances outside the pile: the frontmost wins",
     {{1, {100, 100, 100, 100}}, {3, {400, 500, 100, 100}}, {2, {400, 300, 100, 100}}}, {}, 1,
     {kRight}, {3}},
    {"up: a window beside the screens is no candidate, one on a screen above is",
     {{1, {100, 100, 300, 300}}, {2, {1500, 600, 200, 200}}, {3, {200, 1200, 200, 200}}}, {}, 1,
     {kUp}, {3}, {{0, 0, 1440, 900}, {1440, 0, 1280, 800}, {0, 900, 1440, 900}}},
    {"up: the window beside the screens does not wrap either",
     {{1, {100, 100, 300, 300}}, {2, {1500, 600, 200, 200}}}, {}, 1, {kUp}, {0},
     {{0, 0, 1440, 900}, {1440, 0, 1280, 800}}},
    {"right: a window on a screen above is no candidate, one beside is",
     {{1, {100, 100, 300, 300}}, {3, {200, 1200, 200, 200}}, {2, {1500, 600, 200, 200}}}, {}, 1,
     {kRight, kRight}, {2, 1}, {{0, 0, 1440, 900}, {1440, 0, 1280, 800}, {0, 900, 1440, 900}}},
    {"a window straddling two screens spans both bands",
     {{1, {1300, 100, 300, 300}}, {2, {1500, 950, 100, 100}}, {3, {100, 1000, 100, 100}}}, {}, 1,
     {kUp}, {2},
     {{0, 0, 1440, 900}, {1440, 0, 1280, 800}, {0, 900, 1440, 900}, {1440, 800, 1280, 800}}},
    {"the same window on the main screen alone leaves the right-hand band out",
     {{1, {1000, 100, 300, 300}}, {2, {1500, 950, 100, 100}}, {3, {100, 1000, 100, 100}}}, {}, 1,
     {kUp}, {3},
     {{0, 0, 1440, 900}, {1440, 0, 1280, 800}, {0, 900, 1440, 900}, {1440, 800, 1280, 800}}},
    {"under walks the pile front to back",
     {{1, {0, 0, 300, 300}}, {2, {100, 100, 300, 300}}, {3, {1000, 100, 50, 50}},
      {4, {200, 200, 300, 300}}},
     {}, 2, {kUnder, kUnder, kUnder}, {4, 1, 2}},
    {"up, up, down: the down move goes back with the reverse search",
     {{1, {100, 100, 200, 100}}, {2, {100, 300, 200, 100}}, {3, {100, 500, 200, 100}}}, {}, 1,
     {kUp, kUp, kDown, kDown}, {2, 3, 2, 1}},
    // "Nearest": centre to centre, a step across the axis counting twice a step along it.
    {"first selected in a 2x2 grid: right stays in the column (same right edge)", kGrid2, {}, 1,
     {kRight, kRight}, {3, 1}},
    {"nearest in a 2x2 grid: right, down, left, up visit the four cells", kGrid2, kNearest, 1,
     {kRight, kDown, kLeft, kUp}, {2, 4, 3, 1}},
    {"nearest in a 2x2 grid: wrap-around stays in the row and the column", kGrid2, kNearest, 2,
     {kRight, kDown, kDown}, {1, 3, 1}},
    {"nearest in a 3x3 grid: every arrow reaches the neighbouring cell", kGrid3, kNearest, 5,
     {kUp, kRight, kDown, kDown, kLeft, kLeft, kUp, kUp, kRight}, {2, 3, 6, 9, 8, 7, 4, 1, 2}},
    {"nearest with windows snapped left and right: back and forth, then around",
     {{1, {0, 0, 720, 900}}, {2, {720, 0, 720, 900}}}, kNearest, 1,
     {kRight, kLeft, kRight, kRight}, {2, 1, 2, 1}},
    {"nearest in a column beside a window: down the column, across and back to its middle",
     {{1, {100, 600, 400, 300}}, {2, {100, 300, 400, 300}}, {3, {100, 0, 400, 300}},
      {4, {800, 300, 400, 300}}},
     kNearest, 1, {kDown, kDown, kRight, kLeft}, {2, 3, 4, 2}},
    {"nearest keeps the pile's preference over a nearer window outside it",
     {{1, {100, 100, 400, 400}}, {2, {450, 450, 600, 400}}, {3, {520, 200, 100, 100}}}, kNearest,
     1, {kRight}, {2}},
    {"nearest: right from the upper of two stacked windows goes beside it, not down to the wider",
     {{1, {0, 450, 400, 450}}, {2, {0, 0, 1000, 450}}, {3, {1000, 0, 440, 900}}}, kNearest, 1,
     {kRight, kLeft}, {3, 2}},
    {"nearest in a lone column: left and right wrap nowhere, up and down move",
     {{1, {500, 600, 400, 300}}, {2, {500, 300, 400, 300}}, {3, {500, 0, 400, 300}}}, kNearest, 2,
     {kLeft, kRight, kUp, kUp}, {0, 0, 1, 3}},
    {"nearest with two halves side by side: up and down wrap nowhere",
     {{1, {0, 0, 720, 900}}, {2, {720, 0, 720, 900}}}, kNearest, 1,
     {kUp, kDown, kRight, kDown}, {0, 0, 2, 0}},
};
// clang-format on

TEST(Navigation, Scenarios) {
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        // A new fixture for each scenario keeps windows and settings of one row out of the next.
        DesktopFixture f;
        f.desktop.setScreens(s.screens);
        // front() needs at least one screen; the default value in Scenario provides it for rows
        // that name none.
        f.desktop.setMainScreenHeight(s.screens.front().height);
        // The order of these calls is the stacking order, front to back. Ties and the choice
        // inside a pile depend on it, so the rows of a table can't be sorted by number.
        for (const auto& [id, frame] : s.windows) f.add(id, frame);
        for (const auto& [key, value] : s.settings) f.set(key, value);
        f.snapshot();
        // Lives for one scenario only, so no move can influence the next scenario.
        SelectionMoves moves;
        std::uint32_t current = s.from;
        std::vector<std::uint32_t> got;
        for (Move m : s.moves) {
            std::uint32_t target = moves.targetFor(m, current, f.windows);
            got.push_back(target);
            // 0 leaves the selection where it was, so the next move starts from the same window.
            // In the "wrap off" row, right from 2 gives 0 and left, still from 2, gives 1.
            if (target) current = target;
        }
        // Comparing the whole path shows on failure where the walk first went astray.
        EXPECT_EQ(got, s.expected);
    }
}

TEST(Navigation, WorkedExampleDistances) {
    DesktopFixture f;
    for (const auto& [id, frame] : kExample) f.add(id, frame);
    f.snapshot();
    // The result isn't needed; the call has to come before testsforTopWindow, which works on the
    // screens and settings that a search loads.
    f.windows.forwardOverlapping(1, kSideRight);  // sets the screens and settings
    Stack pile = f.windows.stackOfWindow(1);
    // A covers x 100 to 600 and y 400 to 700, B covers x 400 to 900 and y 300 to 600. They share a
    // square of 200 by 200, so B is in A's pile; D begins at x = 1000 and is not.
    TBXSideTest b = f.windows.testsforTopWindow(1, 2, kSideRight, pile);
    TBXSideTest d = f.windows.testsforTopWindow(1, 3, kSideRight, pile);
    EXPECT_TRUE(b.inStack);
    EXPECT_EQ(b.distance, 300);
    EXPECT_FALSE(d.inStack);
    // D's right edge is at 1300 and A's at 600: 1300 - 600 = 700. The wrap distance is the edge at
    // 1300 itself, so wrapping right favours the window that ends furthest left.
    EXPECT_EQ(d.distance, 700);
    EXPECT_EQ(d.wrapDistance, 1300);

    SearchTrace trace;
    // A reverse search to the left compares right edges: D ends at 1300 and B at 900, which gives
    // 400, while A at 600 would be 700 away. By left edges B would be 1000 - 400 = 600 away.
    EXPECT_EQ(f.windows.reverseOverlapping(3, kSideLeft, &trace), 2u);
    // D overlaps neither A nor B, so the winner has to come from outside its pile.
    EXPECT_EQ(trace.outsideWinner, 2u);
    EXPECT_EQ(trace.outsideDistance, 400);
}

TEST(Navigation, IdenticalFramesSelectTheWindowBehind) {
    DesktopFixture f;
    f.add(1, {100, 100, 300, 300});
    f.add(2, {100, 100, 300, 300});
    f.snapshot();
    for (std::int32_t side : {kSideUp, kSideRight, kSideDown, kSideLeft}) {
        // Equal frames give distance 0 on each side. Inside a pile that counts only for a window
        // further back, so 1 leads to 2.
        EXPECT_EQ(f.windows.forwardOverlapping(1, side), 2u) << side;
        // Window 1 lies in front at distance 0 and is no candidate, not even by wrap-around. If it
        // were, the two windows would keep selecting each other.
        EXPECT_EQ(f.windows.forwardOverlapping(2, side), 0u) << side;
    }
    // Another side code finds only the identical window behind.
    EXPECT_EQ(f.windows.forwardOverlapping(1, 7), 2u);
    EXPECT_EQ(f.windows.forwardOverlapping(2, 7), 0u);
    EXPECT_EQ(f.windows.forwardOverlapping(99, kSideUp), 0u);  // unknown window
}

// One search from window 1 under a named sort order; back picks reverseOverlapping instead of
// forwardOverlapping. No window in the table overlaps window 1, so the edge rule alone decides.
// Moving right from A, which spans x 400 to 600: by right edges window 3 is nearest (650, 50
// away), by left edges window 2 (450, 50 away), by centres window 4 (510 against 500).
// "FirstSelected" uses the edge on the side of the move when going forward and the opposite edge
// in reverse; "LeadingEdge" uses the former both times.
struct SortCase {
    const char* order;
    std::int32_t side;
    bool back;
    std::uint32_t expected;
};

// Selected window 1 = A. Each edge rule picks another window on each side:
//   right: right edges -> 3, left edges -> 2, centres -> 4
//   left:  left edges -> 6, right edges -> 7, centres -> 5
// clang-format off
const std::vector<std::pair<std::uint32_t, Rect>> kHorizontal = {
    {1, {400, 400, 200, 100}}, {2, {450, 100, 300, 100}}, {3, {550, 700, 100, 100}},
    {4, {480, 320, 60, 60}},   {5, {300, 700, 200, 50}},  {6, {350, 100, 60, 60}},
    {7, {100, 250, 480, 50}},
};
// clang-format on
// clang-format off
const SortCase kHorizontalCases[] = {
    {"LeftEdge", kSideRight, false, 2},      {"LeftEdge", kSideRight, true, 2},
    {"LeftEdge", kSideLeft, false, 6},       {"LeftEdge", kSideLeft, true, 6},
    {"RightEdge", kSideRight, false, 3},     {"RightEdge", kSideRight, true, 3},
    {"RightEdge", kSideLeft, false, 7},      {"RightEdge", kSideLeft, true, 7},
    {"FirstSelected", kSideRight, false, 3}, {"FirstSelected", kSideRight, true, 2},
    {"FirstSelected", kSideLeft, false, 6},  {"FirstSelected", kSideLeft, true, 7},
    {"LeadingEdge", kSideRight, false, 3},   {"LeadingEdge", kSideRight, true, 3},
    {"LeadingEdge", kSideLeft, false, 6},    {"LeadingEdge", kSideLeft, true, 6},
    {"Center", kSideRight, false, 4},        {"Center", kSideRight, true, 4},
    {"Center", kSideLeft, false, 5},         {"Center", kSideLeft, true, 5},
    {"Diagonal", kSideRight, true, 2},  // unknown: "FirstSelected"
};
// clang-format on

// The same desktop with x and y swapped: up plays right and down plays left.
// clang-format off
const SortCase kVerticalCases[] = {
    {"TopEdge", kSideUp, false, 3},         {"TopEdge", kSideUp, true, 3},
    {"TopEdge", kSideDown, false, 7},       {"TopEdge", kSideDown, true, 7},
    {"BottomEdge", kSideUp, false, 2},      {"BottomEdge", kSideUp, true, 2},
    {"BottomEdge", kSideDown, false, 6},    {"BottomEdge", kSideDown, true, 6},
    {"FirstSelected", kSideUp, false, 3},   {"FirstSelected", kSideUp, true, 2},
    {"FirstSelected", kSideDown, false, 6}, {"FirstSelected", kSideDown, true, 7},
    {"LeadingEdge", kSideUp, false, 3},     {"LeadingEdge", kSideUp, true, 3},
    {"LeadingEdge", kSideDown, false, 6},   {"LeadingEdge", kSideDown, true, 6},
    {"Center", kSideUp, false, 4},          {"Center", kSideUp, true, 4},
    {"Center", kSideDown, false, 5},        {"Center", kSideDown, true, 5},
    {"LeftEdge", kSideUp, true, 2},  // a horizontal value on the vertical axis: default
};
// clang-format on

void expectSortOrders(bool vertical, const SortCase* begin, const SortCase* end) {
    DesktopFixture f;
    // Swapping x with y and width with height turns right into up, so one table serves both axes.
    // Window 3 becomes {700, 550, 100, 100}: its top edge is at 650 against 600 for window 1, and
    // up picks it just as right did.
    for (const auto& [id, r] : kHorizontal)
        f.add(id, vertical ? Rect{r.y, r.x, r.height, r.width} : r);
    // One snapshot serves all the cases, as only the sort order changes between them.
    f.snapshot();
    for (const SortCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string(c->order) + (c->back ? " back" : " forward") + " side " +
                     std::to_string(c->side));
        // Has to precede the search, which reads it. Only the key of the tested axis is set; the
        // other axis keeps its default.
        f.set(vertical ? TBXVSort : TBXHSort, Value::string(c->order));
        // Each case starts from window 1 again, so the results don't depend on the order of the
        // cases.
        std::uint32_t got = c->back ? f.windows.reverseOverlapping(1, c->side)
                                    : f.windows.forwardOverlapping(1, c->side);
        EXPECT_EQ(got, c->expected);
    }
}

TEST(Navigation, HorizontalSortOrders) {
    expectSortOrders(false, std::begin(kHorizontalCases), std::end(kHorizontalCases));
}

TEST(Navigation, VerticalSortOrders) {
    expectSortOrders(true, std::begin(kVerticalCases), std::end(kVerticalCases));
}

TEST(Navigation, MissingAndIllTypedSettingsAreReplacedByDefaults) {
    DesktopFixture f;
    f.add(1, {100, 100, 200, 200});
    f.add(2, {500, 100, 200, 200});
    // Three kinds of unusable setting: a number where a string belongs, a string where a boolean
    // belongs, and a string that names no sort order. TBXHWrap is not set at all.
    f.set(TBXHSort, Value::integer(3));
    f.set(TBXVWrap, Value::string("no"));
    f.set(TBXVSort, Value::string("Diagonal"));
    f.snapshot();
    f.windows.forwardOverlapping(1, kSideRight);
    // The search works with the defaults at once, whatever the stored values are.
    EXPECT_EQ(f.windows.horizontalSortOrder(), kSortFirstSelectedH);
    EXPECT_EQ(f.windows.verticalSortOrder(), kSortFirstSelectedV);
    EXPECT_TRUE(f.windows.enableHWrap());
    EXPECT_TRUE(f.windows.enableVWrap());
    // The next search synchronises what the first one wrote back.
    f.windows.forwardOverlapping(1, kSideRight);
    // A second reader on the same store sees only what has been synchronised, so it shows what was
    // really written back. Missing and wrongly typed values are replaced there, while a string
    // with an unknown name is only overridden for the search.
    MemoryPreferences other(f.settings.store());
    const char* domain = TBXKVAppID;
    EXPECT_EQ(other.copyValue(TBXHSort, domain), Value::string("FirstSelected"));
    EXPECT_EQ(other.copyValue(TBXVWrap, domain), Value::boolean(true));
    EXPECT_EQ(other.copyValue(TBXHWrap, domain), Value::boolean(true));
    EXPECT_EQ(other.copyValue(TBXVSort, domain), Value::string("Diagonal"));  // left alone
}

TEST(Navigation, ReadsSettingsAnewAtEverySearch) {
    DesktopFixture f;
    f.add(1, {100, 100, 200, 200});
    f.add(2, {500, 100, 200, 200});
    f.snapshot();
    // Window 2 ends at 700 and nothing ends further right, so the search wraps to window 1, which
    // ends at 300.
    EXPECT_EQ(f.windows.forwardOverlapping(2, kSideRight), 1u);  // wraps
    // After this search no default is still waiting to be written, so the value stored next by the
    // pane is the one the last search finds.
    EXPECT_EQ(f.windows.forwardOverlapping(2, kSideRight), 1u);  // stores the defaults
    MemoryPreferences pane(f.settings.store());
    pane.setValue(TBXHWrap, Value::boolean(false), TBXKVAppID);
    // Until this call the change is visible to the pane alone.
    pane.synchronize(TBXKVAppID);
    // The snapshot is unchanged; only the setting differs, and without wrap-around there is no
    // target.
    EXPECT_EQ(f.windows.forwardOverlapping(2, kSideRight), 0u);
}

}  // namespace
}  // namespace kivrel
