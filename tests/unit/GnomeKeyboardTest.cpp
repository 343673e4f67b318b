// The keyboard of a GNOME session without a shell: the chords it binds, a chord that
// starts a selection, the keyboard taken and given back, and the keys the taken keyboard
// reports, with the extension's methods recorded and its signals handed in.
#include <gtest/gtest.h>

#include <sstream>

#include "base/ModifierMask.h"
#include "gnome/GnomeChords.h"
#include "gnome/GnomeKeyboard.h"

namespace kivrel {
namespace {

constexpr std::uint32_t kCtrlAlt = kEventFlagControl | kEventFlagAlternate;
// Clutter's masks: Control 1 << 2, Mod1 1 << 3.
constexpr std::uint32_t kCtrlMask = 4, kCtrlAltMask = 12;
// X key codes (evdev + 8) and key symbols.
constexpr std::uint32_t kRight = 114, kDown = 116, kEscape = 9, kAltKey = 64, kCtrlKey = 37;
constexpr std::uint32_t kRightSym = 0xff53, kDownSym = 0xff54, kEscapeSym = 0xff1b,
                        kAltSym = 0xffe9, kCtrlSym = 0xffe3;

class GnomeKeyboardTest : public ::testing::Test {
protected:
    GnomeKeyboardTest()
        : keyboard_({[this](const std::vector<std::string>& a) {
                         std::string list;
                         for (const std::string& s : a) list += (list.empty() ? "" : ",") + s;
                         calls_.push_back("SetChords [" + list + "]");
                         return true;
                     },
                     [this] {
                         calls_.push_back("BeginKeyboard");
                         return grantKeyboard_;
                     },
                     [this] { calls_.push_back("EndKeyboard"); }}) {
        keys_ =
            std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{124, 125, 53});
        keyboard_.setGrabbedKeys(keys_);
        keyboard_.setActivationFlags([this] { return activation_; });
        // As the agent's controller does: the activation modifiers held bring the
        // selection up, which enables its key-down tap; any other modifiers end it.
        flagsTap_ = keyboard_.createTap(kFlagsChanged, true, [this](const KeyEvent& e) {
            heard("flags", e.flags);
            downTap_->setEnabled(e.flags == activation_);
            return false;
        });
        // The selection's key-down tap, off until a selection is up.
        downTap_ = keyboard_.createTap(kKeyDown, false, [this](const KeyEvent& e) {
            heard(e.isRepeat ? "repeat" : "down", e.keyCode);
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
    /// What happened since the last look.
    std::vector<std::string> takeEvents() { return std::exchange(events_, {}); }
    std::vector<std::string> takeCalls() { return std::exchange(calls_, {}); }

    std::uint32_t activation_ = kCtrlAlt;
    bool grantKeyboard_ = true;
    std::shared_ptr<std::vector<std::int32_t>> keys_;
    std::vector<std::string> calls_, events_;
    GnomeKeyboard keyboard_;
    std::unique_ptr<EventTap> flagsTap_, downTap_, upTap_;
};

TEST_F(GnomeKeyboardTest, TheChordsFollowTheModifiersTheKeysAndTheShell) {
    keyboard_.refresh();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{}) << "no shell, no call";
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> calls;
    };
    const std::vector<Step> steps{
        {"the shell appears",
         [&] { keyboard_.shellPresent(true); },
         {"SetChords [<Control><Alt>Right,<Control><Alt>Down,<Control><Alt>Escape]"}},
        {"nothing changed", [] {}, {}},
        {"other modifiers",
         [&] { activation_ = kEventFlagCommand | kEventFlagShift; },
         {"SetChords [<Shift><Super>Right,<Shift><Super>Down,<Shift><Super>Escape]"}},
        {"other keys (two on one chord)",
         [&] {
             *keys_ = {44, 1, 44};
         },
         {"SetChords [<Shift><Super>slash,<Shift><Super>s]"}},
        {"no modifier: nothing bound", [&] { activation_ = 0; }, {"SetChords []"}},
        {"the shell goes",
         [&] {
             activation_ = kCtrlAlt;
             keyboard_.shellPresent(false);
         },
         {}},
        {"and comes back",
         [&] { keyboard_.shellPresent(true); },
         {"SetChords [<Control><Alt>slash,<Control><Alt>s]"}},
    };
    for (const Step& step : steps) {
        step.change();
        keyboard_.refresh();
        EXPECT_EQ(takeCalls(), step.calls) << step.what;
    }
    keyboard_.end();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"SetChords []", "EndKeyboard"}));
}

TEST_F(GnomeKeyboardTest, AChordStartsTheSelectionAndTheTakenKeyboardTellsTheRest) {
    keyboard_.shellPresent(true);
    keyboard_.refresh();
    takeCalls();
    // The chord: the modifiers count as pressed, then the key, let go at once.
    keyboard_.chordPressed("<Control><Alt>Right", kCtrlAltMask, 1000);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"flags c0000", "down 7c", "up 7c"}));
    // The selection came up: the keyboard is taken before the loop sleeps.
    EXPECT_EQ(takeCalls(), std::vector<std::string>{});
    keyboard_.refresh();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"BeginKeyboard"});

    struct Key {
        std::uint32_t keycode, keysym, mask;
        bool pressed;
        std::vector<std::string> events;
    };
    const std::vector<Key> keys{
        {kRight, kRightSym, kCtrlAltMask, false, {}},  // the chord's key, already let go
        {kDown, kDownSym, kCtrlAltMask, true, {"down 7d"}},
        {kDown, kDownSym, kCtrlAltMask, true, {"repeat 7d"}},
        {kDown, kDownSym, kCtrlAltMask, false, {"up 7d"}},
        {kAltKey, kAltSym, kCtrlAltMask, false, {"flags 40000"}},
        {kCtrlKey, kCtrlSym, kCtrlMask, false, {"flags 0"}},
    };
    for (const Key& k : keys) {
        keyboard_.key(k.keycode, k.keysym, k.mask, k.pressed, 2000);
        EXPECT_EQ(takeEvents(), k.events) << std::hex << k.keycode << " " << k.pressed;
    }
    // The release ended the selection: the keyboard goes back; later keys reach no tap.
    keyboard_.refresh();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"EndKeyboard"});
    keyboard_.key(kDown, kDownSym, 0, true, 3000);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{});
}

TEST_F(GnomeKeyboardTest, AReleaseBeforeTheKeyboardWasTakenCountsAtTheNextKey) {
    keyboard_.shellPresent(true);
    keyboard_.refresh();
    keyboard_.chordPressed("<Control><Alt>Right", kCtrlAltMask, 1000);
    keyboard_.refresh();
    takeEvents();
    // Escape comes without the modifiers: they were let go unheard. The release ends the
    // selection first, and the key reaches no tap.
    keyboard_.key(kEscape, kEscapeSym, 0, true, 1500);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"flags 0"});
    keyboard_.refresh();
    EXPECT_EQ(takeCalls().back(), "EndKeyboard");
}

TEST_F(GnomeKeyboardTest, TheShellGoingAwayLetsGoOfTheModifiers) {
    keyboard_.shellPresent(true);
    keyboard_.refresh();
    keyboard_.chordPressed("<Control><Alt>Down", kCtrlAltMask, 1000);
    keyboard_.refresh();
    takeEvents();
    takeCalls();
    keyboard_.shellPresent(false);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"flags 0"});
    // A chord not bound (or from a shell the agent no longer follows) is passed over.
    keyboard_.chordPressed("<Control><Alt>Down", kCtrlAltMask, 1100);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{});
    keyboard_.refresh();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{}) << "nothing to give back";
}

TEST_F(GnomeKeyboardTest, AKeyboardTheShellRefusesIsNotAskedForAgainInTheSameSelection) {
    keyboard_.shellPresent(true);
    keyboard_.refresh();
    takeCalls();
    grantKeyboard_ = false;
    keyboard_.chordPressed("<Control><Alt>Right", kCtrlAltMask, 1000);
    keyboard_.refresh();
    keyboard_.refresh();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"BeginKeyboard"});
    // The next selection asks again.
    keyboard_.chordPressed("<Control><Alt>Right", kCtrlMask, 1100);
    keyboard_.refresh();
    keyboard_.chordPressed("<Control><Alt>Right", kCtrlAltMask, 1200);
    keyboard_.refresh();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"BeginKeyboard"});
}

TEST(GnomeChords, ClutterMasksAndModifierKeys) {
    const std::pair<std::uint32_t, std::uint32_t> masks[] = {
        {0, 0},
        {1u << 0, kEventFlagShift},
        {1u << 1, kEventFlagAlphaShift},
        {kCtrlAltMask, kCtrlAlt},
        {1u << 6, kEventFlagCommand},
        {1u << 26, kEventFlagCommand},
        {1u << 4, 0},  // Num Lock (Mod2) counts not
    };
    for (const auto& [mask, flags] : masks)
        EXPECT_EQ(GnomeChords::flagsOfMask(mask), flags) << mask;
    EXPECT_EQ(GnomeChords::modifierFlagOf(kAltSym), kEventFlagAlternate);
    EXPECT_EQ(GnomeChords::modifierFlagOf(kCtrlSym), kEventFlagControl);
    EXPECT_EQ(GnomeChords::modifierFlagOf(kRightSym), std::nullopt);
}

}  // namespace
}  // namespace kivrel
