// The tutorial: three exercises on three windows of the agent's own, and their hints.
#include "agent/TBXWindowController.h"
#include "base/Constants.h"
#include "base/ModifierMask.h"
#include "model/CommandTable.h"
#include "model/KeyCodeTranslator.h"

namespace kivrel {

namespace {

// The progress of the tutorial, step by step.
enum Step : int {
    kStarted = 0,          // no selection yet
    kFirstSelection = 1,   // hint 1 shown; expects right or down
    kFirstDone = 2,        // expects the release
    kSecondExpected = 3,   // expects the second selection
    kSecondSelection = 4,  // hint 4 shown; expects up or left
    kSecondHalfway = 5,    // one up or left done; expects another
    kSecondDone = 6,       // hint 6 shown; expects the release
    kThirdExpected = 7,    // expects the third selection
    kThirdSelection = 8,   // expects under
    kThirdHalfway = 9,     // one under done, hint 10 shown; expects another
    kComplete = 10,        // hint 12 shown
};

}  // namespace

void TBXWindowController::runTutorial() {
    if (tutorialMode_) closeTutorial();
    tutorialMode_ = true;
    tutorialStep_ = kStarted;
    TutorialWindows::Actions actions;
    actions.windowShouldClose = [this] { windowShouldClose(); };
    actions.feedback = [this] { feedback(); };
    actions.launchPrefs = [this] { launchPrefs(); };
    actions.hideHUD = [this](bool hide) { hideHUD(hide); };
    services_.tutorial.open(std::move(actions), tutorialKeys());
    services_.processes.activateAgent();
    services_.tutorial.orderFront();
}

TutorialKeys TBXWindowController::tutorialKeys() {
    updatePreferences();
    const KeyCodeTranslator names(services_.keyboardLayout);
    const auto name = [&](Command command) {
        return names.displayName(
            static_cast<std::uint16_t>((*keyCodes_)[static_cast<std::size_t>(command)]));
    };
    TutorialKeys keys;
    keys.modifiers = modifierGlyphs(modifierKeyMask_);
    keys.right = name(Command::MoveRight);
    keys.down = name(Command::MoveDown);
    keys.left = name(Command::MoveLeft);
    keys.up = name(Command::MoveUp);
    keys.under = name(Command::MoveUnder);
    keys.doubleTap = settings_.doubleTapToActivate && settings_.doubleTapForPersistent;
    return keys;
}

void TBXWindowController::closeTutorial() {
    services_.tutorial.close();
    tutorialMode_ = false;
    services_.preferences.setValue(TBXTutorialDone, Value::boolean(true), TBXKVAppID);
    services_.preferences.synchronize(TBXKVAppID);
}

bool TBXWindowController::windowShouldClose() {
    if (tutorialMode_) closeTutorial();
    return true;
}

void TBXWindowController::tutorialAtActivation() {
    if (tutorialStep_ == kStarted) {
        services_.tutorial.setHintVisible(TutorialHint::Step1, true);
        tutorialStep_ = kFirstSelection;
    }
    if (tutorialStep_ == kSecondExpected) {
        services_.tutorial.setHintVisible(TutorialHint::Step4, true);
        tutorialStep_ = kSecondSelection;
    }
    if (tutorialStep_ == kThirdExpected) tutorialStep_ = kThirdSelection;
}

bool TBXWindowController::tutorialAllowsKey(std::size_t command, std::uint32_t& target) {
    const auto c = static_cast<Command>(command);
    const bool rightOrDown = c == Command::MoveRight || c == Command::MoveDown;
    const bool upOrLeft = c == Command::MoveUp || c == Command::MoveLeft;
    if (rightOrDown && tutorialStep_ == kFirstSelection) {
        services_.tutorial.setHintVisible(TutorialHint::Step2, true);
        tutorialStep_ = kFirstDone;
        return true;
    }
    if (upOrLeft && (tutorialStep_ == kSecondSelection || tutorialStep_ == kSecondHalfway)) {
        if (tutorialStep_ == kSecondHalfway)
            services_.tutorial.setHintVisible(TutorialHint::Step6, true);
        ++tutorialStep_;
        return true;
    }
    if (c == Command::MoveUnder &&
        (tutorialStep_ == kThirdSelection || tutorialStep_ == kThirdHalfway)) {
        services_.tutorial.setHintVisible(
            tutorialStep_ == kThirdSelection ? TutorialHint::Step10 : TutorialHint::Step12, true);
        ++tutorialStep_;
        return true;
    }
    if (tutorialStep_ > kThirdHalfway) {
        target = currentWindowID_;  // done: the selection stays where it is
        return true;
    }
    return false;  // not this exercise's key: nothing moves, nothing beeps
}

void TBXWindowController::tutorialAtDeactivation() {
    switch (tutorialStep_) {
        case kFirstSelection:
            services_.tutorial.setHintVisible(TutorialHint::Step1, false);
            tutorialStep_ = kStarted;  // the first exercise starts over
            break;
        case kSecondSelection:
        case kSecondHalfway:
            services_.tutorial.setHintVisible(TutorialHint::Step4, false);
            tutorialStep_ = kSecondExpected;
            break;
        case kThirdSelection:
        case kThirdHalfway:
            services_.tutorial.setHintVisible(TutorialHint::Step10, false);
            tutorialStep_ = kThirdExpected;
            break;
        case kFirstDone:
        case kSecondDone:
            ++tutorialStep_;
            snap();
            break;
        default:
            tutorialStep_ = kComplete;
            snap();
            services_.tutorial.showCompletion(localized("Snap Away"), settings_.hideHUD);
            break;
    }
}

}  // namespace kivrel
