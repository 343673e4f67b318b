// Key assignments as the settings store them, and the command table's defaults.
#include <gtest/gtest.h>

#include "model/CommandTable.h"

namespace kivrel {
namespace {

// These tests pin what stored settings depend on: the default key codes and settings keys by
// position in the command table, the reading of numbers from text, and the dictionary form of a
// key assignment. Changing any of them would give existing settings another meaning.
TEST(CommandTable, DefaultsAreTheArrowKeysAndFriends) {
    // In table order; a new command needs its code here at the same index.
    const std::uint16_t expected[] = {126, 124, 125, 123, 44, 43, 1, 13, 49, 53, 36};
    for (std::size_t i = 0; i < kCommandTable.size(); ++i)
        EXPECT_EQ(kCommandTable[i].defaultKeyCode, expected[i]) << i;
    EXPECT_EQ(kCommandTable[0].settingsKey, "moveUpHotKey");
    EXPECT_EQ(kCommandTable[10].settingsKey, "SnapToSelection");
    // Commands 4 and 5 sit on either side of the movement group's upper end.
    EXPECT_TRUE(isMovementCommand(4));
    EXPECT_FALSE(isMovementCommand(5));
}

TEST(CommandTable, StringToIntegerFollowsThePlatformRule) {
    // clang-format off
    const std::pair<const char*, std::int32_t> cases[] = {
        {"12", 12}, {"x", 0},     {"", 0},      {"  42", 42},  {"-3", -3},
        {"+7", 7},  {"12abc", 12}, {"abc12", 0}, {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    // clang-format on
    for (const auto& [text, value] : cases) EXPECT_EQ(intValueOfString(text), value) << text;
}

// An unreadable keycode gives 0, but a missing one gives no value at all, so callers can tell the
// two apart.
TEST(CommandTable, KeyAssignmentsDecodeOnlyFromDictionariesWithAKeycode) {
    EXPECT_EQ(keyCodeOfAssignment(assignmentForKeyCode(12)), 12);
    EXPECT_EQ(keyCodeOfAssignment(Value::dictionary({{"keycode", Value::string("x")}})), 0);
    EXPECT_EQ(keyCodeOfAssignment(Value::dictionary({{"other", Value::string("5")}})),
              std::nullopt);
    EXPECT_EQ(keyCodeOfAssignment(Value::string("12")), std::nullopt);
    EXPECT_EQ(*assignmentForKeyCode(-1).asDictionary()->at("keycode").asString(), "-1");
}

}  // namespace
}  // namespace kivrel
