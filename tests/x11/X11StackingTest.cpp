// Ordinary clients under each window manager: the selection starts on the window the
// X server stacks in front, every move goes where the navigation rules say for the
// desktop as it is stacked, and windows whose clients name no process come forward.
#include "DesktopFixture.h"

namespace kivrel::test {
namespace {

using X11StackingTest = DesktopFixture;

struct Move {
    const char* name;
    std::uint8_t keycode;
    std::size_t command;
};
constexpr Move kUpMove{"up", kUp, 0}, kRightMove{"right", kRight, 1}, kDownMove{"down", kDown, 2},
    kLeftMove{"left", kLeft, 3}, kUnderMove{"under", kSlash, 4};

/// One selection: the move, and the window it reaches, worked out by hand.
struct Step {
    Move move;
    const char* to;
};

// Where the window manager floats the xterms: each frame's corner where the test puts
// it, the same decorations around each, front to back a, e, d, c, b. Only b and c
// overlap; c ends one pixel above d (25 rows from 250, 12 rows from 420).
//
//   a (40,40)            b (560,60)
//                             c (700,250)
//         d (200,420)
//                                   e (1000,640)
//
// A move compares the edges on its side (right edges going right, bottom edges going
// down ...); a window of the selected one's pile comes first, then the nearest edge, and
// with nothing on that side the move goes round to the other end.
constexpr Step kFloatingWay[] = {
    {kRightMove, "d"},  // right edges beyond a's: d's is the nearest
    {kDownMove, "e"},   // bottom edges below d's: only e's (c's ends a pixel higher)
    {kLeftMove, "c"},   // left edges left of e's: c's is the nearest
    {kUpMove, "b"},     // b, of c's pile, starts higher
    {kRightMove, "e"},  // only e reaches further right than b (c, of its pile, does not)
    {kRightMove, "a"},  // nothing beyond e: round to the leftmost right edge
    {kDownMove, "b"},   // bottom edges below a's: b's is the nearest
    {kUnderMove, "c"},  // c lies under b
    {kLeftMove, "b"},   // b, of c's pile, starts further left
};
// i3 tiles them in five columns a to e from the left, with one top and one bottom, and
// stacks them in the order they opened, e in front. Up and down find every other window
// at distance 0 and take the frontmost, e. Tiles make no piles: the under key would
// stay where it is, so the way has no under step.
constexpr Step kTiledWay[] = {
    {kRightMove, "b"}, {kDownMove, "e"}, {kLeftMove, "d"}, {kUpMove, "e"},   {kRightMove, "a"},
    {kRightMove, "b"}, {kDownMove, "e"}, {kLeftMove, "d"}, {kLeftMove, "c"},
};

TEST_P(X11StackingTest, NineSelectionsInARowBringTheWindowTheRulesChoose) {
    // xterms of different sizes; "b" and "c" overlap, the others stand apart.
    addXterm("a", 60, 15, 40, 40);
    addXterm("b", 80, 20, 560, 60);
    addXterm("c", 50, 25, 700, 250);
    addXterm("d", 70, 12, 200, 420);
    addXterm("e", 40, 10, 1000, 640);
    bringToFront("a");
    ASSERT_NO_FATAL_FAILURE(startAgent());

    // Only i3 tiled focuses without raising: it is the one that tiles.
    const auto& way = GetParam().focusWithoutRaise ? kTiledWay : kFloatingWay;
    for (const auto& [move, to] : way) {
        // Where the user works: the focused window (in front, unless the window manager
        // tiles).
        const std::string start = activeTitle(), expected = to;
        SCOPED_TRACE(std::string(move.name) + " from " + start + " to " + expected + "\n" +
                     describeWindows());
        ASSERT_NE(expected, start) << "a step of the way that does not move";
        // The navigation rules on the window list as the agent reads it agree.
        EXPECT_EQ(expectedAfter(move.command), expected);
        activate();
        ASSERT_TRUE(waitFor([&] { return overlayOn(start); })) << log();
        tap(move.keycode);
        ASSERT_TRUE(waitFor([&] { return overlayOn(expected); })) << log();
        release();
        ASSERT_TRUE(waitFor([&] {
            return !overlay() && activeTitle() == expected &&
                   (GetParam().focusWithoutRaise || frontTitle() == expected);
        })) << "active "
            << activeTitle() << ", front " << frontTitle() << "\n"
            << log();
    }
    // Each window came forward at the user's request, and says when: the time of the key
    // that ended the selection, never 0 (which strict window managers may refuse).
    const std::vector<std::uint32_t> times = activationTimes();
    EXPECT_GE(times.size(), std::size(way));
    for (std::uint32_t time : times) EXPECT_NE(time, 0u);
}

TEST_P(X11StackingTest, AWindowWithoutAProcessComesToTheFront) {
    // xlogo, like other Xt programs, names no process on its window.
    addProgram("xlogo", {"xlogo", "-geometry", "200x200+100+100"});
    addXterm("shell", 60, 20, 600, 100);
    ASSERT_NO_FATAL_FAILURE(startAgent());
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("shell"); })) << log();
    tap(kLeft);
    ASSERT_TRUE(waitFor([&] { return overlayOn("xlogo"); })) << log();
    release();
    EXPECT_TRUE(waitFor([&] {
        return activeTitle() == "xlogo" &&
               (GetParam().focusWithoutRaise || frontTitle() == "xlogo");
    })) << "active "
        << activeTitle() << ", front " << frontTitle() << "\n"
        << log();
}

/// Clients that reach the display over TCP, as from another host (ssh -X).
class X11RemoteClientTest : public DesktopFixture {
protected:
    void SetUp() override {
        listensOnTcp_ = true;
        DesktopFixture::SetUp();
    }
};

TEST_P(X11RemoteClientTest, AWindowOfAnUnknownProcessComesToTheFrontByItself) {
    // Two windows of one program, each an application of its own.
    addProgram("upper", {"env", "DISPLAY=" + tcpDisplay(), "xlogo", "-title", "upper", "-geometry",
                         "200x200+100+100"});
    addProgram("lower", {"env", "DISPLAY=" + tcpDisplay(), "xlogo", "-title", "lower", "-geometry",
                         "200x200+100+400"});
    addXterm("shell", 60, 20, 700, 500);
    ASSERT_LT(infoOf("upper")->ownerPID, 0) << "the server knows the process of a TCP client";
    ASSERT_NE(infoOf("upper")->ownerPID, infoOf("lower")->ownerPID);
    ASSERT_NO_FATAL_FAILURE(startAgent());
    // From the xterm to the left, then from there to the other one.
    bringToFront("shell");
    const std::string first = expectedAfter(3);
    ASSERT_TRUE(first == "upper" || first == "lower") << first;
    const std::string second = first == "upper" ? "lower" : "upper";
    const std::pair<std::uint8_t, std::string> moves[] = {{kLeft, first},
                                                          {first == "upper" ? kDown : kUp, second}};
    for (const auto& [move, target] : moves) {
        const std::string start = frontTitle();
        ASSERT_EQ(expectedAfter(move == kLeft   ? 3
                                : move == kDown ? 2
                                                : 0),
                  target)
            << describeWindows();
        activate();
        ASSERT_TRUE(waitFor([&] { return overlayOn(start); })) << log();
        tap(move);
        ASSERT_TRUE(waitFor([&] { return overlayOn(target); })) << target << "\n"
                                                                << describeWindows() << log();
        release();
        EXPECT_TRUE(waitFor([&] { return activeTitle() == target && frontTitle() == target; }))
            << target << ": active " << activeTitle() << ", front " << frontTitle() << "\n"
            << log();
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11RemoteClientTest, ::testing::ValuesIn(kWindowManagers),
                         [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11StackingTest, ::testing::ValuesIn(kWindowManagers),
                         [](const auto& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Tiling, X11StackingTest, ::testing::ValuesIn(kI3),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kivrel::test
