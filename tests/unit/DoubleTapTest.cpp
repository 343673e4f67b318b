// Taps and double taps of the activation modifiers timed on the platform's event clock,
// which wraps, and on the run loop's clock.
#include <gtest/gtest.h>

#include "agent/DoubleTap.h"
#include "platform/KeyboardTaps.h"

namespace kivrel {
namespace {

using Release = DoubleTap::Release;
using Moment = DoubleTap::Moment;

// Moments near this value test the wrap: from kWrap - 0.05 to 0.05 only 0.10 has passed, although
// the plain difference is hugely negative.
constexpr double kWrap = kEventClockWrap;

// The flag marks a time from the event clock, the one that wraps.
Moment event(double seconds) {
    return {seconds, true};
}
// Times on the run loop's clock do not wrap, so a release before its press is not read as a wrap
// there.
Moment loop(double seconds) {
    return {seconds, false};
}

// One row is press, release, press, release, with the answer expected at each release. kNone
// stands for a press that did not count as a tap, such as one whose release is on the other clock
// and so cannot be timed.
struct TwoTaps {
    const char* name;
    Moment firstDown, firstUp, secondDown, secondUp;
    Release first, second;
};

// clang-format off
const TwoTaps kCases[] = {
    {"a double tap", event(10.00), event(10.05), event(10.20), event(10.25),
     Release::kTap, Release::kDoubleTap},
    {"the second tap too late", event(10.00), event(10.05), event(10.50), event(10.55),
     Release::kTap, Release::kTap},
    {"a double tap across the clock's wrap", event(kWrap - 0.10), event(kWrap - 0.05),
     event(0.05), event(0.10), Release::kTap, Release::kDoubleTap},
    {"a tap whose press and release straddle the wrap", event(kWrap - 0.02), event(0.01),
     event(0.10), event(0.15), Release::kTap, Release::kDoubleTap},
    {"a second press long after the wrap", event(kWrap - 0.10), event(kWrap - 0.05),
     event(0.50), event(0.55), Release::kTap, Release::kTap},
    {"a release before its press counts as a hold", event(10.05), event(10.00),
     event(10.10), event(10.15), Release::kNone, Release::kTap},
    {"the same on the run loop's clock", loop(5.05), loop(5.00), loop(5.10), loop(5.15),
     Release::kNone, Release::kTap},
    {"a double tap on the run loop's clock", loop(5.00), loop(5.05), loop(5.20), loop(5.25),
     Release::kTap, Release::kDoubleTap},
    {"a release without an event time after a press with one", event(10.00), loop(10.05),
     event(10.20), event(10.25), Release::kNone, Release::kTap},
    {"a second tap on the other clock starts anew", event(10.00), event(10.05), loop(10.20),
     loop(10.25), Release::kTap, Release::kTap},
};
// clang-format on

TEST(DoubleTap, TwoTapsInARow) {
    for (const TwoTaps& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, as the last tap is remembered and could pair with the next
        // row's first.
        DoubleTap taps;
        taps.pressed(c.firstDown);
        EXPECT_EQ(taps.released(c.firstUp), c.first);
        taps.pressed(c.secondDown);
        EXPECT_EQ(taps.released(c.secondUp), c.second);
    }
}

// Another key cancels a pending first tap as well as a press still under way.
TEST(DoubleTap, AnotherKeyInBetweenEndsIt) {
    DoubleTap taps;
    taps.pressed(event(1.0));
    ASSERT_EQ(taps.released(event(1.05)), Release::kTap);
    taps.interrupted();
    taps.pressed(event(1.10));
    // The second press comes just 0.05 after the first release, so without the interruption this
    // would be a double tap.
    EXPECT_EQ(taps.released(event(1.15)), Release::kTap);
    taps.pressed(event(1.20));
    taps.interrupted();  // a chord during the press
    // The interrupted press yields no tap at all, although it lasted only 0.05 and followed a tap
    // closely.
    EXPECT_EQ(taps.released(event(1.25)), Release::kNone);
}

}  // namespace
}  // namespace kivrel
