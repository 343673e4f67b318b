// The controller's life, its settings and the selection's state machine.
#include "agent/TBXWindowController.h"

#include <algorithm>
#include <cstdio>

#include "base/ColorArchive.h"
#include "base/Constants.h"
#include "base/ModifierMask.h"
#include "base/PathNames.h"
#include "base/ValueConversions.h"
#include "model/CommandTable.h"
#include "model/KeyCodeTranslator.h"

namespace kivrel {

namespace {

// Keeps the five flags that take part in the exact comparison in correctModifiersPressed. Without
// this mask, other bits of an event's flags would make the equality fail while the right keys are
// held. Caps Lock is among the five, so its state counts too.
constexpr std::uint32_t kModifierFlagsMask = kEventFlagAlphaShift | kEventFlagShift |
                                             kEventFlagControl | kEventFlagAlternate |
                                             kEventFlagCommand;

// The window of the preference pane in its settings host.
constexpr char kPrefsHostName[] = "System Preferences";
constexpr char kPaneWindowTitle[] = "Kivrel";

constexpr char kReminderTitle[] = "Kivrel to Mission Control.";
constexpr char kReminderFormat[] =
    "Don't forget Kivrel makes it easy to switch between the open windows on your desktop.\n\n"
    "Your current settings are:\n\n\t%@\tActivate Kivrel.\n\n\t%@\tMove up.\n\t%@\tMove down."
    "\n\t%@\tMove left.\n\t%@\tMove right.\n\t%@\tSwitch to window below selection.\n";

/// Fills the "%@" places of a format in order.
std::string fillFormat(const std::string& format, const std::vector<std::string>& values) {
    // Works in one pass over the format, so a "%@" inside an inserted value is not filled again.
    // Places beyond the last value stay as written and surplus values are dropped: "%@ up %@" with
    // the single value "A" gives "A up %@".
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "%@") == 0 && next < values.size()) {
            out += values[next++];
            // Steps over the "@"; the loop's own increment has only the "%" to pass.
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace

// Members are initialised in the order the class declares them, so myOverlay_ must stay declared
// before window_, which takes it here. The handlers registered below capture this, which is why
// their tokens are kept for the destructor.
TBXWindowController::TBXWindowController(const AgentServices& services, TBXWindowArray& windows,
                                         TBXKeyHandler& keyHandler, NotificationCenter& center)
    : services_(services),
      windows_(windows),
      keyHandler_(keyHandler),
      center_(center),
      keyCodes_(std::make_shared<std::vector<std::int32_t>>()),
      myOverlay_(std::make_shared<TBXOverlayView>()),
      window_(services.display, myOverlay_),
      theme_(services.appearance.selectedTextBackgroundColor()) {
    // The agent's bundle lies three levels inside the pane's:
    // "/P/Kivrel.prefPane/Contents/Resources/Agent.app" becomes "/P/Kivrel.prefPane".
    pathToPrefPane_ = PathNames::removeLastComponents(services_.bundles.mainBundlePath(), 3);
    infoDictionary_ = services_.bundles.infoDictionary(pathToPrefPane_);
    for (const CommandEntry& entry : kCommandTable)
        keyCodePrefNames_.emplace_back(entry.settingsKey);
    // Gives the shared list its entries before any settings are read. A key's position in it is
    // the number of its Command, so the order must match that enumeration.
    settings_.keyCodes = AgentSettings::defaultKeyCodes();
    *keyCodes_ = settings_.keyCodes;
    windows_.setAllowedWindowTypes(kWindowListOptions);

    // One above the floating level, where the tutorial's own windows are looked for, so the
    // overlay shows over them.
    window_.setLevel(TBXTransparentWindow::kFloatingWindowLevel + 1);
    myOverlay_->setFrameColor(overlayColor_ = services_.appearance.selectedTextBackgroundColor());

    observers_.push_back(center_.addObserver(
        kModifiersChangedNotification, [this](const Notification& n) { processModifiers(n); }));
    observers_.push_back(center_.addObserver(
        kKeyPressedNotification, [this](const Notification& n) { processKeyPress(n); }));
    observers_.push_back(center_.addObserver(
        kKeyReleasedNotification, [this](const Notification& n) { processKeyRelease(n); }));
    observers_.push_back(center_.addObserver(
        kOtherKeyNotification, [this](const Notification& n) { otherKeyPressed(n); }));
    // Any key between two taps breaks the double tap, including keys that are no command.
    observers_.push_back(center_.addObserver(
        kAnyKeyNotification, [this](const Notification&) { doubleTap_.interrupted(); }));
    distributedObservers_.push_back(services_.distributed.addObserver(
        TBXKVPrefsChanged, std::nullopt,
        [this](const DistributedNotification&) { updatePreferences(); }));
    distributedObservers_.push_back(services_.distributed.addObserver(
        TBXKVRunTutorial, std::nullopt, [this](const DistributedNotification&) { runTutorial(); }));
}

TBXWindowController::~TBXWindowController() {
    // The timed calls run on this object, so those still pending must go before it does; the same
    // holds for the observers below.
    services_.runLoop.cancelPreviousPerformRequests(this, kActivateSelector);
    services_.runLoop.cancelPreviousPerformRequests(this, kFollowSelector);
    services_.runLoop.cancelPreviousPerformRequests(this, kPersistentSelector);
    if (persistent_) services_.interruptions.stopWatching();
    for (auto token : observers_) center_.removeObserver(token);
    for (auto token : distributedObservers_) services_.distributed.removeObserver(token);
    if (paneLaunchObserver_) services_.distributed.removeObserver(*paneLaunchObserver_);
}

void TBXWindowController::awakeFromNib() {
    // A second awakening would register the inactivity observer twice and show its reminder twice.
    if (awake_) return;
    awake_ = true;
    windows_.getWindows();
    updatePreferences();
    // Hands over the shared list itself, not a copy, so later changes of settings reach the key
    // handler without another call.
    keyHandler_.setDownKeys(keyCodes_);
    // Only modifier changes are observed while idle; key presses are taken from the applications
    // when a selection starts and given back when it ends.
    keyHandler_.observeChangesFor(kFlagsChanged);
    doubleTap_.setInterval(services_.appearance.doubleClickInterval());
    keyHandler_.setNotificationDelay(kInactivityThreshold);
    observers_.push_back(
        center_.addObserver(kInactiveNotification, [this](const Notification&) { inactive(); }));
}

void TBXWindowController::debugLog(const std::string& line) {
    if (settings_.debug) services_.log.log("Kivrel agent:" + line);
}

std::string TBXWindowController::localized(const std::string& text) const {
    return localizedText(localize_, text);
}

void TBXWindowController::updatePreferences() {
    settings_ = AgentSettings::read(services_.preferences, settings_);
    overlayColor_ =
        settings_.overlayColor.value_or(services_.appearance.selectedTextBackgroundColor());
    myOverlay_->setFrameColor(overlayColor_);
    theme_.setBaseColor(overlayColor_);
    if (window_.isVisible()) window_.display();
    // A missing mask counts as 0. A mask without an activation modifier is replaced by the
    // default, since an empty one could match while no key is held and bring the selection up
    // unasked.
    const auto mask = static_cast<std::uint32_t>(settings_.modifierMask.value_or(0));
    modifierKeyMask_ = hasActivationModifier(mask) ? mask : DEFAULT_MODIFIER_MASK;
    // In place: the key handler holds the same list.
    *keyCodes_ = settings_.keyCodes;
    // Keys typed between two taps only matter while a double tap can activate.
    keyHandler_.watchEveryKey(settings_.doubleTapToActivate);
}

bool TBXWindowController::correctModifiersPressed() const {
    // An equality, not a test for inclusion: with Control and Option set, also pressing Shift
    // makes this false, which ends a held selection.
    return currentModifiers_ == hKeyModsToCGEventParams(modifierKeyMask_);
}

bool TBXWindowController::isMovementCommand(std::int64_t keyCode) const {
    const auto& codes = *keyCodes_;
    // Finds the first entry with this code, so when two commands share a key the earlier one
    // decides. processKeyPress searches the same way, which keeps the two in agreement.
    auto it = std::find(codes.begin(), codes.end(), keyCode);
    return it != codes.end() &&
           kivrel::isMovementCommand(static_cast<std::size_t>(it - codes.begin()));
}

void TBXWindowController::processModifiers(const Notification& note) {
    updatePreferences();
    const KeyNotice* key = note.payloadAs<KeyNotice>();
    // Must be read before the new flags are stored, as the tap detector needs the state on both
    // sides of the change. The settings are refreshed first so that both sides are judged by the
    // same mask.
    const bool wasHeld = correctModifiersPressed();
    // A notice without a payload counts as no modifiers held, and so as a release.
    currentModifiers_ = (key ? key->modifierFlags : 0) & kModifierFlagsMask;
    // Timed as the platform says the change was made, else as it is read.
    const DoubleTap::Moment at = key && key->time >= 0
                                     ? DoubleTap::Moment{key->time, true}
                                     : DoubleTap::Moment{services_.runLoop.now(), false};
    // The taps come first: in a persistent selection the modifiers are up, and the test below
    // would otherwise end it at once.
    if (tapsHandled(wasHeld, correctModifiersPressed(), currentModifiers_, at)) return;
    if (correctModifiersPressed()) {
        if (!currentlyActive_) activateOverlay();
    } else if (currentlyActive_) {
        deactivateOverlay();
    }
}

// Reached from a modifier change, from its own retry timer and from openPrefsToTab, so it checks
// every condition anew instead of relying on the caller. It either gives up, schedules another
// attempt or puts the overlay on the starting window.
void TBXWindowController::activateOverlay() {
    debugLog("    ActivateOverlay");
    if (!isRunningFromPrefPane()) {
        services_.distributed.post({TBXKVAgentShouldTerminate, std::nullopt, {}});
        return;
    }
    // While waiting for windows the selection does not count as active. If the modifiers were let
    // go meanwhile, the next attempt stops here and schedules no other; a persistent selection
    // needs no keys held.
    currentlyActive_ = false;
    if (!persistent_ && !correctModifiersPressed()) return;
    keyHandler_.observeChangesFor(kKeyDown);
    windows_.getWindows();
    if (persistent_ && windows_.count() == 0) {
        currentlyActive_ = true;  // so that it ends as a selection does
        endPersistentSelection("no window left", true);
        return;
    }
    if (windows_.count() == 0 || windows_.inExpose()) {
        // Put off: nothing to select yet. The command keys go back to the applications
        // while waiting; the next attempt takes them again.
        keyHandler_.ignoreChangesFor(kKeyDown);
        window_.orderOut();
        // Cancelling first leaves at most one attempt pending, however often this point is
        // reached.
        services_.runLoop.cancelPreviousPerformRequests(this, kActivateSelector);
        services_.runLoop.performAfterDelay(this, kActivateSelector, kRetryDelay,
                                            [this] { activateOverlay(); });
        return;
    }
    updatePreferences();
    // The windows as they look before the overlay shows, for the previews of a desktop
    // that can picture only the whole screen.
    if (shouldShowContent()) services_.windowCapture.selectionStarts();
    currentlyActive_ = true;
    moves_.reset();
    if (tutorialMode_) {
        // Only the tutorial's own windows take part.
        windows_.filterWindowsFor(kTutorialApplication);
        windows_.filterWindowsForLevel(TBXTransparentWindow::kFloatingWindowLevel);
    }
    // Window number 0 means none; the top window then serves as the start.
    currentWindowID_ = windows_.startWindowID();
    if (currentWindowID_ == 0) currentWindowID_ = windows_.topWindowID();
    checkForWindowResizes();
    // Kept for Cancel, which goes back to this window.
    startingWindowID_ = currentWindowID_;
    if (tutorialMode_) tutorialAtActivation();
    setWindowFrameForWindowWithID(currentWindowID_);
    applyLevelRule();
    window_.orderFront();
}

// Turns a key into a command by its position in the key list, works out a target window and moves
// the overlay there. Cancel and Snap leave early through deactivateOverlay.
void TBXWindowController::processKeyPress(const Notification& note) {
    const KeyNotice* key = note.payloadAs<KeyNotice>();
    // Without a payload the code is -1, which is meant to match no command key.
    const std::int64_t code = key ? key->keyCode : -1;
    const bool repeat = key && key->repeated;
    // Auto-repeats are left out here: they are no new key press.
    if (!repeat) doubleTap_.interrupted();  // a chord, not a tap of the modifiers
    if (persistent_) persistentKeySeen();

    // Repeats pass through the gate with the time and the settings, and the gate is also told
    // whether they belong to a movement command. A press it refuses has no further effect.
    if (!repeatGate_.admit(repeat, repeat && isMovementCommand(code), services_.runLoop.now(),
                           settings_))
        return;

    const auto& codes = *keyCodes_;
    auto found = std::find(codes.begin(), codes.end(), code);
    if (found == codes.end()) return;
    // The position is cast straight to a Command: the entry at index n is the key of the command
    // numbered n.
    const auto command = static_cast<Command>(found - codes.begin());

    std::uint32_t target = 0;
    switch (command) {
        case Command::MoveUp:
        case Command::MoveRight:
        case Command::MoveDown:
        case Command::MoveLeft:
            target =
                moves_.targetFor(static_cast<std::size_t>(command), currentWindowID_, windows_);
            break;
        case Command::MoveUnder:
            target = underTarget(key ? key->modifierFlags : 0);
            break;
        case Command::OpenPrefPane:
            openingPrefPane_ = true;
            // Looks for a pane window already on the list; the loop runs to the end, so the last
            // match wins.
            for (std::uint32_t i = 0; i < windows_.count(); ++i) {
                const WindowRecord& r = windows_.objectAtIndex(i);
                if (r.appName == kPrefsHostName && r.windowName == kPaneWindowTitle)
                    target = r.windowID;
            }
            // With no pane window yet, the overlay stays where it is while the pane starts. Its
            // launch notice then calls openPrefsToTab, which activates again with a fresh window
            // list. The check on the observer keeps repeated presses from registering several.
            if (target == 0) {
                target = currentWindowID_;
                launchPrefs();
                if (!paneLaunchObserver_)
                    paneLaunchObserver_ = services_.distributed.addObserver(
                        TBXKVPrefPaneLaunched, std::nullopt,
                        [this](const DistributedNotification&) { openPrefsToTab(); });
            }
            break;
        case Command::TakeScreenshot:
            if (settings_.debug) {
                takeScreenshot();
                endingKey_ = "capture";
                deactivateOverlay();
                return;
            }
            break;
        case Command::CloseWindow:
            return;
        case Command::ShowPreview:
            break;
        case Command::Cancel:
            // deactivateOverlay brings the current window forward, so cancelling means making the
            // starting window current first.
            currentWindowID_ = startingWindowID_;
            endingKey_ = "Escape";
            deactivateOverlay();
            return;
        case Command::Snap:
            endingKey_ = "Return";
            deactivateOverlay();
            return;
    }

    // The target goes in by reference: the tutorial may refuse the key or change where it leads.
    if (tutorialMode_ && !tutorialAllowsKey(static_cast<std::size_t>(command), target)) return;
    if (command == Command::TakeScreenshot) {
        moveOverlayToWindow(currentWindowID_);
        return;
    }
    debugLog("    moving to new window:" + windows_.NameForWindowWithID(target));
    moveOverlayToWindow(target);
}

// The one way out for a release, Escape, Return and the capture. The key that ended it is passed
// in endingKey_, set before the call; an empty one means a release.
void TBXWindowController::deactivateOverlay() {
    debugLog("    deactivateOverlay");
    openingPrefPane_ = false;
    currentlyActive_ = false;
    myOverlay_->removeImage();
    services_.windowCapture.selectionEnds();
    // Counts the end of a selection as use, which puts off the inactivity reminder.
    keyHandler_.setLastUsed(services_.runLoop.now());
    keyHandler_.ignoreChangesFor(kKeyDown);
    // Needs endingKey_ before it is cleared below; clearing it keeps the reason from carrying over
    // to the next selection.
    if (persistent_) leavePersistentSelection(endingKey_.empty() ? "ended" : endingKey_);
    endingKey_.clear();
    // No window is brought forward in the tutorial, or after a web page or the pane was opened,
    // which it would otherwise cover. Those two flags hold for one ending only and are reset right
    // after.
    if (currentWindowID_ != 0 && !tutorialMode_ && !webPageOpened_ && !prefsPaneOpened_) snap();
    webPageOpened_ = false;
    prefsPaneOpened_ = false;
    window_.orderOut();
    if (tutorialMode_) tutorialAtDeactivation();
}

void TBXWindowController::openPrefsToTab() {
    // The launch notice is awaited once; dropping the observer lets a later key press register a
    // new one.
    if (paneLaunchObserver_) {
        services_.distributed.removeObserver(*paneLaunchObserver_);
        paneLaunchObserver_.reset();
    }
    // Without a persistent selection this shows the overlay only if the modifiers are still held.
    activateOverlay();
}

void TBXWindowController::inactive() {
    if (!isRunningFromPrefPane()) {
        services_.distributed.post({TBXKVAgentShouldTerminate, std::nullopt, {}});
        return;
    }
    // Made for each reminder, so the key names follow the keyboard layout in use at that time.
    KeyCodeTranslator names(services_.keyboardLayout, localize_);
    auto keyName = [&](Command c) {
        auto code = static_cast<std::uint16_t>((*keyCodes_)[static_cast<std::size_t>(c)]);
        return names.stringForKeyCode(code, 0);
    };
    // The values fill the format's six places strictly in this order: modifiers, up, down, left,
    // right, under. A translated text must keep its places in the same order, or keys appear
    // beside the wrong actions.
    std::string message =
        fillFormat(localized(kReminderFormat),
                   {TBXKeyHandler::glyphsForModifiers(modifierKeyMask_), keyName(Command::MoveUp),
                    keyName(Command::MoveDown), keyName(Command::MoveLeft),
                    keyName(Command::MoveRight), keyName(Command::MoveUnder)});
    int result = displayAlertwitheMessage(localized(kReminderTitle), message,
                                          std::string(TBXsuppressMissionControl), std::nullopt,
                                          localized("OK"), localized("Preferences"));
    // The second button opens the pane and the first hides the agent; any other answer does
    // nothing.
    if (result == kAlertSecondButtonReturn)
        services_.workspace.openFile(pathToPrefPane_);
    else if (result == kAlertFirstButtonReturn)
        services_.processes.hideAgent();
}

}  // namespace kivrel
