// The key handler's taps and heartbeat, on the simulated keyboard and clock.
#include <gtest/gtest.h>

#include "agent/TBXKeyHandler.h"
#include "base/ModifierMask.h"
#include "sim/SimDesktop.h"
#include "sim/SimKeyboard.h"
#include "sim/SimRunLoop.h"

namespace kivrel {
namespace {

// Runs the key handler against a simulated keyboard, desktop and run loop. A key goes one of two
// ways: the handler consumes it and posts a notification, which lands in `posted`, or it passes on
// to the active application and shows up in the desktop's delivered keys. Time moves only through
// runLoop.advance(), which also drives the heartbeat. The observers are in place before a test
// creates its handler, so the heartbeat posted at creation is posted[0] and the key notices start
// at posted[1].
struct KeyHandlerTest : ::testing::Test {
    // Declared before the keyboard, which is constructed from it; members are initialised in the
    // order of declaration.
    SimDesktop desktop;
    SimKeyboard keyboard{desktop};
    SimRunLoop runLoop;
    NotificationCenter center;
    std::vector<Notification> posted;

    KeyHandlerTest() {
        // An active application is needed to receive the keys that the handler lets through.
        desktop.addApplication(1, "App");
        desktop.setActiveApplication(1);
        for (const char* name : {kKeyPressedNotification, kModifiersChangedNotification,
                                 kInactiveNotification, kHeartbeatNotification})
            center.addObserver(name, [this](const Notification& n) { posted.push_back(n); });
    }
    std::size_t count(const std::string& name) const {
        return static_cast<std::size_t>(std::count_if(
            posted.begin(), posted.end(), [&](const Notification& n) { return n.name == name; }));
    }
};

TEST_F(KeyHandlerTest, ConsumesListedKeysOnlyWhileTheKeyDownTapIsEnabled) {
    TBXKeyHandler handler(keyboard, runLoop, center);
    handler.setDownKeys(
        std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{124}));
    keyboard.keyDown(124);  // no tap yet
    handler.observeChangesFor(kKeyDown);
    // Observing twice must not add a second tap, or one key press could be reported twice.
    handler.observeChangesFor(kKeyDown);
    EXPECT_EQ(keyboard.tapCount(), 1u);
    keyboard.keyDown(124);
    keyboard.keyRepeat(124);
    keyboard.keyDown(0);  // not listed
    handler.ignoreChangesFor(kKeyDown);
    keyboard.keyDown(124);
    handler.ignoreChangesFor(kKeyUp);  // never observed: nothing happens

    // Two key notices and the heartbeat from creation make three entries, so posted[1] and
    // posted[2] exist.
    ASSERT_EQ(count(kKeyPressedNotification), 2u);
    ASSERT_TRUE(posted[1].payloadAs<KeyNotice>() && posted[2].payloadAs<KeyNotice>());
    EXPECT_EQ(posted[1].payloadAs<KeyNotice>()->keyCode, 124);
    EXPECT_FALSE(posted[1].payloadAs<KeyNotice>()->repeated);
    EXPECT_TRUE(posted[2].payloadAs<KeyNotice>()->repeated);
    std::vector<std::uint16_t> delivered;
    for (const auto& k : desktop.keysDelivered()) delivered.push_back(k.keyCode);
    // The first 124 came before the tap, 0 is not in the list, and the last 124 came after the tap
    // was switched off. The press and the repeat in between were consumed.
    EXPECT_EQ(delivered, (std::vector<std::uint16_t>{124, 0, 124}));
}

TEST_F(KeyHandlerTest, AnEmptyListConsumesEveryKey) {
    TBXKeyHandler handler(keyboard, runLoop, center);
    // No setDownKeys() call comes before this: a handler without a list takes each key as its own,
    // here 0 and 53.
    handler.observeChangesFor(kKeyDown);
    keyboard.keyDown(0);
    keyboard.keyDown(53);
    EXPECT_TRUE(desktop.keysDelivered().empty());
    EXPECT_EQ(count(kKeyPressedNotification), 2u);
}

TEST_F(KeyHandlerTest, ModifierChangesAreReportedAndNeverConsumed) {
    TBXKeyHandler handler(keyboard, runLoop, center);
    handler.observeChangesFor(kFlagsChanged);
    keyboard.setModifiers(kEventFlagControl);
    keyboard.setModifiers(0);
    ASSERT_EQ(count(kModifiersChangedNotification), 2u);
    ASSERT_TRUE(posted[1].payloadAs<KeyNotice>());
    // The flags are those after the change, so the first notice carries Control.
    EXPECT_EQ(posted[1].payloadAs<KeyNotice>()->modifierFlags, kEventFlagControl);
}

TEST_F(KeyHandlerTest, ARefusedTapIsTriedAgainLater) {
    TBXKeyHandler handler(keyboard, runLoop, center);
    keyboard.setRefusesTaps(true);
    handler.observeChangesFor(kKeyDown);
    EXPECT_FALSE(handler.hasTap(kKeyDown));
    keyboard.setRefusesTaps(false);
    // The second call does the retry. The refused one must not leave the handler believing that it
    // already observes key presses.
    handler.observeChangesFor(kKeyDown);
    EXPECT_TRUE(handler.isObserving(kKeyDown));
}

TEST_F(KeyHandlerTest, HeartbeatReportsInactivityStrictlyAfterTheDelay) {
    TBXKeyHandler handler(keyboard, runLoop, center);
    EXPECT_EQ(count(kHeartbeatNotification), 1u);  // the first runs at creation
    runLoop.advance(3000);
    EXPECT_EQ(count(kInactiveNotification), 0u);  // no delay set: never
    // One beat at creation and one per 300 seconds: 1 + 3000 / 300 = 11.
    EXPECT_EQ(count(kHeartbeatNotification), 11u);

    handler.setLastUsed(runLoop.now());
    handler.setNotificationDelay(600);
    runLoop.advance(600);  // exactly the delay: not yet
    EXPECT_EQ(count(kInactiveNotification), 0u);
    // The beat at 600 seconds found exactly the delay and stayed silent; the next one, at 900, is
    // past it and reports.
    runLoop.advance(300);
    EXPECT_EQ(count(kInactiveNotification), 1u);
    // Reporting moves the last use to the present, so another full delay has to pass before the
    // next notice.
    EXPECT_EQ(handler.lastUsed(), runLoop.now());
}

TEST(KeyHandlerGlyphs, InShiftControlOptionCommandOrder) {
    EXPECT_EQ(TBXKeyHandler::glyphsForModifiers(0x1800), "⌃⌥");
    // 0x1B00 is 0x200 + 0x1000 + 0x800 + 0x100, in the order of its glyphs.
    EXPECT_EQ(TBXKeyHandler::glyphsForModifiers(0x1B00), "⇧⌃⌥⌘");
    EXPECT_EQ(TBXKeyHandler::glyphsForModifiers(0), "");
}

}  // namespace
}  // namespace kivrel
