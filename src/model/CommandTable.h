#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/Constants.h"
#include "base/Value.h"

namespace kivrel {

/// The eleven command keys, in their fixed order. The agent acts on them and the
/// pane edits them; both read the same table.
enum class Command : std::size_t {
    MoveUp = 0,
    MoveRight = 1,
    MoveDown = 2,
    MoveLeft = 3,
    MoveUnder = 4,
    OpenPrefPane = 5,
    TakeScreenshot = 6,
    CloseWindow = 7,
    ShowPreview = 8,
    Cancel = 9,
    Snap = 10,
};

struct CommandEntry {
    Command command;
    std::string_view settingsKey;
    std::uint16_t defaultKeyCode;
};

inline constexpr std::array<CommandEntry, 11> kCommandTable{{
    {Command::MoveUp, TBXUpPref, 126},                 // up arrow
    {Command::MoveRight, TBXRightPref, 124},           // right arrow
    {Command::MoveDown, TBXDownPref, 125},             // down arrow
    {Command::MoveLeft, TBXLeftPref, 123},             // left arrow
    {Command::MoveUnder, TBXUnderPref, 44},            // slash
    {Command::OpenPrefPane, TBXOpenPrefPanePref, 43},  // comma
    {Command::TakeScreenshot, TBXScreenshotPref, 1},   // S
    {Command::CloseWindow, TBXScreenClosePref, 13},    // W
    {Command::ShowPreview, TBXPreviewPref, 49},        // space
    {Command::Cancel, TBXCancelPref, 53},              // escape
    {Command::Snap, TBXSnapPref, 36},                  // return
}};

constexpr bool commandTableIsInIndexOrder() {
    for (std::size_t i = 0; i < kCommandTable.size(); ++i)
        if (static_cast<std::size_t>(kCommandTable[i].command) != i) return false;
    return true;
}
static_assert(commandTableIsInIndexOrder(), "the command table must be in index order");

/// Commands 0 to 4 move the selection.
constexpr bool isMovementCommand(std::size_t index) {
    return index <= 4;
}

/// The platform's string-to-integer rule: leading white space, an optional sign and the
/// leading decimal digits; 0 when the text does not start with a number; clamped to 32 bits.
std::int32_t intValueOfString(std::string_view text);

/// The key code of a key assignment: a dictionary whose "keycode" entry holds the key
/// code as a decimal string. Nothing when the value is not such a dictionary.
std::optional<std::int32_t> keyCodeOfAssignment(const Value& assignment);

/// A key assignment for a key code, as the settings store it ({"keycode": "%i"}).
Value assignmentForKeyCode(std::int32_t keyCode);

}  // namespace kivrel
