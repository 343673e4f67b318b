// What crosses process and X boundaries: notice user information over D-Bus, the
// screens override, and X modifier states as event flags.
#include <gtest/gtest.h>

#include "base/ValueFormatter.h"
#include "qt/DBusNotifications.h"
#include "x11/X11Keyboard.h"
#include "x11/X11Screens.h"

namespace kivrel {
namespace {

TEST(DBusNotifications, UserInformationSurvivesTheVariantMaps) {
    const Value::Dictionary info{
        {"TBXKVAgentVersion", Value::integer(42)},
        {"flag", Value::boolean(true)},
        {"rate", Value::real(0.5)},
        {"name", Value::string("Grüße")},
        {"bytes", Value::data({0, 255, 7})},
        {"nested", Value::dictionary({{"keycode", Value::string("12")}})},
    };
    EXPECT_EQ(DBusNotifications::fromVariantMap(DBusNotifications::toVariantMap(info)), info);
}

TEST(X11Screens, OverrideListsRectanglesMainScreenFirst) {
    auto frames = X11Screens::parseOverride("0,0,1440,900;1440,0,1280,800");
    ASSERT_TRUE(frames);
    EXPECT_EQ(*frames, (std::vector<Rect>{{0, 0, 1440, 900}, {1440, 0, 1280, 800}}));
    for (const char* bad : {"", "1,2,3", "0,0,-5,10", "a,b,c,d", "0;0;10;10"})
        EXPECT_FALSE(X11Screens::parseOverride(bad)) << bad;
}

TEST(X11Keyboard, ModifierStatesAsEventFlags) {
    // clang-format off
    const std::pair<std::uint16_t, std::uint32_t> cases[] = {
        {0x0004 | 0x0008, 0x40000 | 0x80000},  // Control and Mod1 (Alt)
        {0x0001, 0x20000},                     // Shift
        {0x0002, 0x10000},                     // Lock is caps lock
        {0x0040, 0x100000},                    // Mod4 (Super) is Command
        {0x0010, 0},                           // Mod2 (Num Lock) is ignored
    };
    // clang-format on
    for (const auto& [state, flags] : cases)
        EXPECT_EQ(X11Keyboard::flagsOfModifierState(state), flags) << state;
}

}  // namespace
}  // namespace kivrel
