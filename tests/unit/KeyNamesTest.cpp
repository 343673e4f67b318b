// Key names under real layouts and the simulated one, modifier glyphs and event flags.
#include <gtest/gtest.h>

#include "base/ModifierMask.h"
#include "base/VirtualKeyCode.h"
#include "linux/EvdevKeyMap.h"
#include "linux/XkbKeyboardLayout.h"
#include "model/KeyCodeTranslator.h"
#include "sim/UsKeyboardLayout.h"

namespace kivrel {
namespace {

// Checks the names KeyCodeTranslator gives to keys, first through layouts compiled by xkbcommon,
// then through the simulated US layout, then through a stub that returns one chosen character. The
// name tables pair a key code with its expected text, and expectNames runs them for both layout
// tests, so the real and the simulated US layout must agree on kUs. An empty text means the key
// has no name. The remaining tests cover modifier masks, as glyphs and as event flags, and the
// mapping between virtual key codes, evdev codes and X keycodes.
struct KeyName {
    std::uint16_t keyCode;
    const char* name;
};

// Named the same on every layout: the special-key table and function keys.
// clang-format off
const KeyName kLayoutIndependent[] = {
    {vk::UpArrow, "↑"},          {vk::DownArrow, "↓"},     {vk::LeftArrow, "←"},
    {vk::RightArrow, "→"},       {vk::Return, "Enter"},    {vk::KeypadEnter, "Return"},
    {vk::Escape, "Escape"},      {vk::Space, "Space"},     {vk::Tab, "Tab"},
    {vk::Delete, "Backspace"},   {vk::ForwardDelete, "Delete"}, {vk::Home, "Home"},
    {vk::End, "End"},            {vk::PageUp, "Page Up"},  {vk::PageDown, "Page Down"},
    {vk::F1, "\x10"},            {vk::F12, "\x10"},        {vk::Shift, ""},
    {vk::Control, ""},           {0x7F, ""},  // no such key
};
// clang-format on

const KeyName kUs[] = {{vk::A, "A"},    {vk::Q, "Q"},       {vk::Slash, "/"}, {vk::Comma, ","},
                       {vk::Num1, "1"}, {vk::Keypad7, "7"}, {vk::Grave, "`"}};
// Key codes stand for positions named after the US layout, so the position called Y carries Z
// here. The key at Minus types ß, whose upper case is the two letters SS.
const KeyName kGerman[] = {{vk::Y, "Z"},
                           {vk::Z, "Y"},
                           {vk::Semicolon, "Ö"},
                           {vk::Minus, "SS"},
                           {vk::Equal, ""} /* dead acute */,
                           {vk::Grave, ""} /* dead circumflex */};
// The digit row counts unshifted: Num1 gives & and Num2 gives é, which is then put in upper case.
const KeyName kFrench[] = {{vk::Q, "A"},
                           {vk::A, "Q"},
                           {vk::Num1, "&"},
                           {vk::Num2, "É"},
                           {vk::LeftBracket, ""} /* dead circumflex */,
                           {vk::Keypad7, "7"}};

void expectNames(KeyboardLayout& layout, const KeyName* begin, const KeyName* end) {
    KeyCodeTranslator translator(layout);
    for (const KeyName* k = begin; k != end; ++k) {
        // The flags used below, 0x1A0000, are 0x20000 + 0x80000 + 0x100000: shift, option and
        // command as event flags.
        EXPECT_EQ(translator.stringForKeyCode(k->keyCode, 0), k->name) << "key code " << k->keyCode;
        // Modifier flags never change a name.
        EXPECT_EQ(translator.stringForKeyCode(k->keyCode, 0x1A0000), k->name);
    }
}

TEST(KeyNames, UnderXkbLayouts) {
    // clang-format off
    const std::pair<const char*, std::vector<KeyName>> layouts[] = {
        {"us", {std::begin(kUs), std::end(kUs)}},
        {"de", {std::begin(kGerman), std::end(kGerman)}},
        {"fr", {std::begin(kFrench), std::end(kFrench)}},
    };
    // clang-format on
    for (const auto& [name, keys] : layouts) {
        SCOPED_TRACE(name);
        auto layout = XkbKeyboardLayout::fromNames(name);
        // ASSERT leaves the test here because the next lines dereference layout; the layouts later
        // in the list are then not tried.
        ASSERT_TRUE(layout) << "xkbcommon cannot compile the " << name << " layout";
        expectNames(*layout, std::begin(kLayoutIndependent), std::end(kLayoutIndependent));
        expectNames(*layout, keys.data(), keys.data() + keys.size());
    }
}

TEST(KeyNames, UnderTheSimulatedUsLayout) {
    UsKeyboardLayout layout;
    expectNames(layout, std::begin(kLayoutIndependent), std::end(kLayoutIndependent));
    expectNames(layout, std::begin(kUs), std::end(kUs));
}

TEST(KeyNames, SpecialKeyTableNamesBothCharacterFormsAndTranslates) {
    // Answers any key code with c, so a case can supply characters that no single real layout
    // offers. c starts out empty and must be set before the translator is asked.
    struct FixedLayout : KeyboardLayout {
        std::optional<char16_t> c;
        std::optional<char16_t> characterForKeyCode(std::uint16_t) override { return c; }
    } layout;
    // The second argument translates names. It answers with an empty string for names other than
    // "Escape", and those cases still expect the English name, so an empty translation must fall
    // back to it.
    KeyCodeTranslator translator(layout, [](const std::string& name) {
        return name == "Escape" ? std::string("Échap") : std::string();
    });
    // clang-format off
    const std::pair<char16_t, const char*> cases[] = {
        {0x001E, "↑"}, {0x001F, "↓"}, {0x001C, "←"}, {0x001D, "→"}, {0x0001, "Home"},
        {0x000D, "Enter"}, {0x0003, "Return"}, {0x0019, "Backtab"}, {0x001B, "Échap"},
        {0x00E9, "É"}, {0x0436, "Ж"},
        // The whole upper case, also where it is longer than the key's character.
        {0x00DF, "SS"}, {0xFB01, "FI"}, {0x0149, "ʼN"}, {0x1E9E, "ẞ"},
    };
    // clang-format on
    for (const auto& [c, name] : cases) {
        // The translator was built before this assignment, so it has to ask the layout at each
        // call rather than remember an earlier character.
        layout.c = c;
        EXPECT_EQ(translator.stringForKeyCode(0, 0), name) << std::hex << int(c);
    }
}

// The glyph order is fixed and doesn't follow the bits: 0x0100 is the lowest bit used, yet its ⌘
// comes last. 0x1B00 is 0x1000 + 0x0800 + 0x0200 + 0x0100, hence four glyphs.
TEST(ModifierMask, GlyphsInShiftControlOptionCommandOrder) {
    // clang-format off
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x1800, "⌃⌥"}, {0x1B00, "⇧⌃⌥⌘"}, {0x0000, ""}, {0x0400, ""} /* caps lock */,
        {0x0300, "⇧⌘"}, {0x0100, "⌘"},
    };
    // clang-format on
    for (const auto& [mask, glyphs] : cases) EXPECT_EQ(modifierGlyphs(mask), glyphs) << mask;
}

TEST(ModifierMask, EventFlagsOfCarbonMasks) {
    // clang-format off
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0x1800, 0x00040000 | 0x00080000},
        {0x0300, 0x00020000 | 0x00100000},
        {0x10000 | 0x1000, 0x00040000},  // bits above the low 16 are ignored
        {0x0400, 0},
        {0x1B00, 0x001E0000},
    };
    // clang-format on
    for (const auto& [mask, flags] : cases) EXPECT_EQ(hKeyModsToCGEventParams(mask), flags) << mask;
}

TEST(EvdevKeyMap, RoundTripsAndKnowsXKeycodes) {
    for (std::uint16_t code = 0; code < 0x80; ++code) {
        auto evdev = EvdevKeyMap::evdevForVirtualKey(code);
        // Codes without an evdev key are skipped. For the rest, the way back also proves that no
        // two virtual keys share an evdev code, since the reverse lookup could return only one of
        // them.
        if (evdev) {
            EXPECT_EQ(EvdevKeyMap::virtualKeyForEvdev(*evdev), code);
        }
    }
    // An X keycode is the evdev code plus 8: Q is 16 + 8 = 24.
    EXPECT_EQ(EvdevKeyMap::xKeycodeForVirtualKey(vk::Q), 24u);  // X keycode of Q
    EXPECT_EQ(EvdevKeyMap::xKeycodeForVirtualKey(vk::UpArrow), 111u);
    EXPECT_EQ(EvdevKeyMap::virtualKeyForXKeycode(36), vk::Return);
    // 3 is below the offset of 8, so no evdev code can belong to it.
    EXPECT_EQ(EvdevKeyMap::virtualKeyForXKeycode(3), std::nullopt);
    EXPECT_FALSE(EvdevKeyMap::evdevForVirtualKey(0x34));  // no key has this code
}

}  // namespace
}  // namespace kivrel
