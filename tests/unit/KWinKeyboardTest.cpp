// The keyboard of a KDE Plasma session without KWin: the shortcuts it binds through the
// script (and the ones KWin refuses), a shortcut that starts a selection, and the keys and
// focus of the overlay that hears the rest; with SetChords recorded and the script's
// reports handed in.
#include <gtest/gtest.h>

#include <sstream>

#include "base/ModifierMask.h"
#include "kwin/KWinChords.h"
#include "kwin/KWinKeyboard.h"

namespace kivrel {
namespace {

constexpr std::uint32_t kCtrlAlt = kEventFlagControl | kEventFlagAlternate;
// Virtual key codes: right, down, escape, slash.
constexpr std::int32_t kRight = 124, kDown = 125, kEscape = 53, kSlash = 44;

class KWinKeyboardTest : public ::testing::Test {
protected:
    KWinKeyboardTest()
        : keyboard_([this](const std::vector<std::string>& sequences)
                        -> std::optional<std::vector<std::string>> {
              std::string list;
              for (const std::string& s : sequences) list += (list.empty() ? "" : ",") + s;
              calls_.push_back("SetChords [" + list + "]");
              if (!answers_) return std::nullopt;
              std::vector<std::string> refused;
              for (const std::string& s : sequences)
                  if (s == taken_) refused.push_back(s);
              return refused;
          }) {
        keys_ = std::make_shared<std::vector<std::int32_t>>(
            std::vector<std::int32_t>{kRight, kDown, kEscape});
        keyboard_.setGrabbedKeys(keys_);
        keyboard_.setActivationFlags([this] { return activation_; });
        // As the agent's controller does: the activation modifiers held bring the
        // selection up, which enables its key-down tap; any other modifiers end it.
        flagsTap_ = keyboard_.createTap(kFlagsChanged, true, [this](const KeyEvent& e) {
            heard("flags", e.flags);
            downTap_->setEnabled(e.flags == activation_);
            return false;
        });
        downTap_ = keyboard_.createTap(kKeyDown, false, [this](const KeyEvent& e) {
            heard("down", e.keyCode);
            return true;
        });
        downTap_->setEnabled(false);
        upTap_ = keyboard_.createTap(kKeyUp, false, [this](const KeyEvent& e) {
            heard("up", e.keyCode);
            return true;
        });
    }

    void heard(const char* what, std::uint32_t value) {
        std::ostringstream line;
        line << what << " " << std::hex << value;
        events_.push_back(line.str());
    }
    std::vector<std::string> takeEvents() { return std::exchange(events_, {}); }
    std::vector<std::string> takeCalls() { return std::exchange(calls_, {}); }

    static KeyEvent key(std::uint16_t code, KeyEventType type = kKeyDown) {
        KeyEvent e;
        e.type = type;
        e.keyCode = code;
        return e;
    }

    std::uint32_t activation_ = kCtrlAlt;
    std::string taken_ = "Ctrl+Alt+Esc";
    bool answers_ = true;
    std::shared_ptr<std::vector<std::int32_t>> keys_;
    std::vector<std::string> calls_, events_;
    KWinKeyboard keyboard_;
    std::unique_ptr<EventTap> flagsTap_, downTap_, upTap_;
};

TEST_F(KWinKeyboardTest, TheChordsFollowTheModifiersTheKeysAndTheScript) {
    keyboard_.refresh();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{}) << "no script, no call";
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> calls;
        std::vector<std::string> refused;
    };
    const std::vector<Step> steps{
        {"the script says Hello",
         [&] { keyboard_.scriptPresent(true); },
         {"SetChords [Ctrl+Alt+Right,Ctrl+Alt+Down,Ctrl+Alt+Esc]"},
         {"Ctrl+Alt+Esc"}},
        {"nothing changed", [] {}, {}, {"Ctrl+Alt+Esc"}},
        {"another key",
         [&] { keys_->push_back(kSlash); },
         {"SetChords [Ctrl+Alt+Right,Ctrl+Alt+Down,Ctrl+Alt+Esc,Ctrl+Alt+/]"},
         {"Ctrl+Alt+Esc"}},
        {"other modifiers",
         [&] { activation_ = kEventFlagCommand | kEventFlagShift; },
         {"SetChords [Meta+Shift+Right,Meta+Shift+Down,Meta+Shift+Esc,Meta+Shift+/]"},
         {}},
        {"no modifier: nothing bound", [&] { activation_ = 0; }, {"SetChords []"}, {}},
        {"a new script (Hello again) binds again",
         [&] {
             activation_ = kCtrlAlt;
             keyboard_.scriptPresent(true);
         },
         {"SetChords [Ctrl+Alt+Right,Ctrl+Alt+Down,Ctrl+Alt+Esc,Ctrl+Alt+/]"},
         {"Ctrl+Alt+Esc"}},
        {"the script gone: not asked", [&] { keyboard_.scriptPresent(false); }, {}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        keyboard_.refresh();
        EXPECT_EQ(takeCalls(), s.calls);
        EXPECT_EQ(keyboard_.refused(), s.refused);
    }
    // A refused chord is no chord of the agent's: its press (should one come) is not heard.
    keyboard_.scriptPresent(true);
    keyboard_.refresh();
    EXPECT_EQ(keyboard_.bound().count("Ctrl+Alt+Esc"), 0u);
    EXPECT_EQ(keyboard_.bound().at("Ctrl+Alt+Right"), kRight);
}

TEST_F(KWinKeyboardTest, AChordStartsTheSelectionAndTheOverlayHearsTheRest) {
    keyboard_.scriptPresent(true);
    keyboard_.refresh();
    takeCalls();
    // Ctrl+Alt+Right: the modifiers count as pressed, then the key.
    keyboard_.chordPressed("Ctrl+Alt+Right");
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"flags c0000", "down 7c", "up 7c"}));
    // The overlay shows and gets the keyboard with the modifiers held: nothing changes.
    keyboard_.windowFocus(true, kCtrlAlt);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{});
    // A shortcut fires again while the overlay has the focus (KWin's shortcuts come first).
    keyboard_.chordPressed("Ctrl+Alt+Down");
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"down 7d", "up 7d"}));
    // A key no shortcut takes reaches the overlay.
    keyboard_.windowKey(key(kEscape), false, 0);
    keyboard_.windowKey(key(kEscape, kKeyUp), false, 0);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"down 35", "up 35"}));
    // Letting go of Alt, then Ctrl: the selection ends at the first.
    keyboard_.windowKey(key(58, kKeyUp), true, kEventFlagAlternate);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"flags 40000"});
    keyboard_.windowKey(key(59, kKeyUp), true, kEventFlagControl);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"flags 0"});
    // A shortcut KWin did not bind for the agent, or one it refused, is passed over.
    keyboard_.chordPressed("Ctrl+Alt+Esc");
    keyboard_.chordPressed("Ctrl+Alt+Up");
    EXPECT_EQ(takeEvents(), std::vector<std::string>{});
}

TEST_F(KWinKeyboardTest, TheOverlayLosingTheFocusLetsGoOfTheModifiers) {
    keyboard_.scriptPresent(true);
    keyboard_.refresh();
    keyboard_.chordPressed("Ctrl+Alt+Right");
    takeEvents();
    keyboard_.windowFocus(false, kCtrlAlt);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"flags 0"});
    // The script going away does the same; again, nothing to tell.
    keyboard_.chordPressed("Ctrl+Alt+Right");
    takeEvents();
    keyboard_.scriptPresent(false);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"flags 0"});
    keyboard_.chordPressed("Ctrl+Alt+Right");
    EXPECT_EQ(takeEvents(), std::vector<std::string>{}) << "the script's chords went with it";
}

TEST_F(KWinKeyboardTest, AScriptThatDoesNotAnswerIsNotAskedAgainUntilItSaysHello) {
    answers_ = false;
    keyboard_.scriptPresent(true);
    keyboard_.refresh();
    keyboard_.refresh();
    EXPECT_EQ(takeCalls().size(), 1u);
    EXPECT_EQ(keyboard_.refused(), std::vector<std::string>{});
    answers_ = true;
    keyboard_.scriptPresent(true);
    keyboard_.refresh();
    EXPECT_EQ(takeCalls().size(), 1u);
    EXPECT_EQ(keyboard_.refused(), std::vector<std::string>{"Ctrl+Alt+Esc"});
}

TEST(KWinChords, QtNamesTheKeysAndTheModifiersInItsOrder) {
    struct Case {
        const char* keysym;
        std::optional<std::string> qt;
    };
    for (const Case& c : std::vector<Case>{{"Left", "Left"},
                                           {"Prior", "PgUp"},
                                           {"Next", "PgDown"},
                                           {"Return", "Return"},
                                           {"Escape", "Esc"},
                                           {"BackSpace", "Backspace"},
                                           {"space", "Space"},
                                           {"F12", "F12"},
                                           {"slash", "/"},
                                           {"a", "A"},
                                           {"udiaeresis", "Ü"},
                                           {"KP_1", std::nullopt},
                                           {"Shift_L", std::nullopt},
                                           {"NoSuchKey", std::nullopt}})
        EXPECT_EQ(KWinChords::qtKeyName(c.keysym), c.qt) << c.keysym;
    EXPECT_EQ(KWinChords::modifiersOf(kEventFlagShift | kEventFlagControl | kEventFlagAlternate |
                                      kEventFlagCommand),
              "Meta+Ctrl+Alt+Shift+");
    // Two command keys on one chord (the same key twice) are bound once.
    EXPECT_EQ(KWinChords::chords(kCtrlAlt, {kRight, kRight, kSlash}),
              (std::vector<KWinChords::Chord>{{"Ctrl+Alt+Right", kRight}, {"Ctrl+Alt+/", kSlash}}));
    EXPECT_EQ(KWinChords::chords(0, {kRight}), std::vector<KWinChords::Chord>{});
}

}  // namespace
}  // namespace kivrel
