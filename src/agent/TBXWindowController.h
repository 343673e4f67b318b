#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/AgentServices.h"
#include "agent/AgentSettings.h"
#include "agent/DoubleTap.h"
#include "agent/RepeatGate.h"
#include "agent/TBXHUDTheme.h"
#include "agent/TBXKeyHandler.h"
#include "agent/overlay/TBXHUDView.h"
#include "agent/overlay/TBXOverlayView.h"
#include "agent/overlay/TBXTransparentWindow.h"
#include "agent/overlay/ViewAnimation.h"
#include "base/Localizer.h"
#include "base/NotificationCenter.h"
#include "base/VirtualKeyCode.h"
#include "model/SelectionMoves.h"
#include "model/TBXWindowArray.h"
#include "platform/WindowList.h"

namespace kivrel {

/// The agent's controller: reads the activation and command-key settings and runs a
/// selection. Holding exactly the activation modifiers brings the selection up on the
/// frontmost ordinary window; the command keys move it or act on it; letting go of the
/// modifiers brings the selected window to the front.
///
///     Idle --exact modifiers--> Active --modifiers change / cancel / snap--> Idle
///       |                         ^  |
///       +--no windows, overview--> Waiting (retries every 0.1 s while they are held)
///                                    |
///                                    +--double tap--> Persistent --cancel / snap / tap /
///                                                       60 s / no window left--> Idle
///
/// With "doubleClickToActivate" on, a double tap of the modifiers leaves the selection
/// up without any key held (the persistent selection): the command keys work alone, the
/// whole keyboard is the agent's, and another tap brings the selection forward.
class TBXWindowController {
public:
    /// The windows on screen, below none in particular, without the desktop's own.
    static constexpr std::uint32_t kWindowListOptions = window_list_option::kOnScreenOnly |
                                                        window_list_option::kOnScreenBelowWindow |
                                                        window_list_option::kExcludeDesktopElements;
    static constexpr double kRetryDelay = 0.1;
    static constexpr double kFollowInterval = 0.1;
    static constexpr double kMorphDuration = 0.1;
    static constexpr double kInactivityThreshold = 9000;
    static constexpr std::uint16_t kReturnKeyCode = vk::Return;
    /// A persistent selection left this long without a key ends as if cancelled.
    static constexpr double kPersistentTimeout = 60;

    TBXWindowController(const AgentServices& services, TBXWindowArray& windows,
                        TBXKeyHandler& keyHandler, NotificationCenter& center);
    ~TBXWindowController();
    TBXWindowController(const TBXWindowController&) = delete;
    TBXWindowController& operator=(const TBXWindowController&) = delete;

    /// The first awakening: snapshot, settings, command keys, modifier observation.
    void awakeFromNib();

    // Settings and the state machine.
    void updatePreferences();
    void processModifiers(const Notification& note);
    void processKeyPress(const Notification& note);
    void processKeyRelease(const Notification&) {}
    void openPrefsToTab();
    void inactive();
    bool correctModifiersPressed() const;
    bool isMovementCommand(std::int64_t keyCode) const;
    void activateOverlay();
    void deactivateOverlay();
    /// Whether the selection up now stays without keys held.
    bool persistentSelection() const { return persistent_; }
    /// Why the last persistent selection ended ("Escape", "snap", "tap", "timeout", ...).
    const std::string& persistentEndReason() const { return persistentEndReason_; }

    // Window actions.
    bool snap();
    /// The accessibility element of the window: the application's window with exactly
    /// the recorded frame (the last one when several have it).
    std::optional<std::uint64_t> copyUIElementForWindowID(std::uint32_t windowID);
    void beepIfEnabled();
    /// The debugging capture: a picture of the screen and a dump of the window list,
    /// each saved where the user chooses. `snap` does nothing while it runs.
    void takeScreenshot();
    void checkForAXAPI();

    // Overlay placement and animation.
    void moveOverlayToWindow(std::uint32_t windowID);
    void setWindowFrameForWindowWithID(std::uint32_t windowID);
    void morphFromWindowID(std::uint32_t from, std::uint32_t to);
    std::shared_ptr<ViewNode> createHUDContainerForWindowID(std::uint32_t windowID);
    void checkForWindowResizes();
    void resizeWindowFrameToRect(const Rect& rect);
    /// The overlay's frame around `window`, widened to hold a panel container of frame
    /// `container` (origin inside the overlay), with the panel kept on the screen that
    /// shows most of the window; moves `container`'s origin where the panel goes.
    Rect overlayFrameHolding(const Rect& window, Rect& container, float dx, float dy);
    bool shouldShowHUD();
    bool shouldShowContent();
    void hideHUD(bool hide);
    /// The overlay's level for the window: its own when above the floating level plus
    /// one, else the floating level plus one.
    std::int32_t overlayLevelForWindowID(std::uint32_t windowID) const;

    // The tutorial.
    void runTutorial();
    void closeTutorial();
    /// The keys and modifiers in force, as the tutorial's hints name them.
    TutorialKeys tutorialKeys();
    /// A tutorial window is about to close: the tutorial ends. Always true.
    bool windowShouldClose();
    int tutorialStep() const { return tutorialStep_; }

    // Alerts and the pane.
    int displayAlertwitheMessage(const std::string& message, const std::string& information,
                                 const std::optional<std::string>& suppressionKey,
                                 const std::optional<std::string>& helpAnchor,
                                 const std::optional<std::string>& buttonText,
                                 const std::optional<std::string>& alternateText = std::nullopt);
    /// The alert with one or two buttons (an empty `alternate` is none), no suppression
    /// and no help: what the agent's other parts show.
    int displayAlert(const std::string& message, const std::string& information,
                     const std::string& button, const std::string& alternate);
    void launchPrefs();
    /// Opens a web page in the browser when it answers, else says it is unavailable.
    void launchURL(const std::string& url);
    /// Opens the product's feedback page.
    void feedback();
    /// Opens the help book at the page on accessibility access.
    void displayHelp();
    bool isRunningFromPrefPane();

    // State, for the agent and for tests.
    std::uint32_t currentWindowID() const { return currentWindowID_; }
    std::uint32_t startingWindowID() const { return startingWindowID_; }
    bool currentlyActive() const { return currentlyActive_; }
    std::uint32_t currentModifiers() const { return currentModifiers_; }
    std::uint32_t modifierKeyMask() const { return modifierKeyMask_; }
    /// The settings as last read.
    const AgentSettings& settings() const { return settings_; }
    const std::vector<std::int32_t>& keyCodes() const { return *keyCodes_; }
    const std::vector<std::string>& keyCodePrefNames() const { return keyCodePrefNames_; }
    static std::vector<std::int32_t> defaultKeyCodes() { return AgentSettings::defaultKeyCodes(); }
    const Color& overlayColor() const { return overlayColor_; }
    const std::string& pathToPrefPane() const { return pathToPrefPane_; }
    double lastKeyPressTime() const { return repeatGate_.lastKeyPressTime(); }
    bool autoRepeat() const { return settings_.autoRepeat; }
    float repeatRate() const { return settings_.repeatRate; }
    float initialDelay() const { return settings_.initialDelay; }
    bool shouldAnimate() const { return settings_.animate; }
    bool takingScreenshot() const { return takingScreenshot_; }
    bool tutorialMode() const { return tutorialMode_; }
    const SelectionMoves& moves() const { return moves_; }
    const TBXTransparentWindow& window() const { return window_; }
    TBXOverlayView& myOverlay() const { return *myOverlay_; }
    const std::shared_ptr<ViewNode>& HUDContainerView() const { return HUDContainerView_; }
    const ViewAnimation* windowMorph() const { return windowMorph_.get(); }
    const TBXHUDTheme& theme() const { return theme_; }
    const Value::Dictionary& infoDictionary() const { return infoDictionary_; }
    /// The address of a help anchor in the help book the pane bundle carries.
    std::string helpURLForAnchor(const std::string& anchor) const;

    /// Translates the texts it shows (through the pane's catalogues); English by default.
    void setLocalizer(Localizer localize) { localize_ = std::move(localize); }
    /// Starts the guide to switching on accessibility access.
    void setAccessibilityGuide(std::function<void()> guide) {
        accessibilityGuide_ = std::move(guide);
    }

private:
    // The names under which timed calls are scheduled and cancelled.
    static constexpr char kActivateSelector[] = "activateOverlay";
    static constexpr char kFollowSelector[] = "checkForWindowResizes";
    static constexpr char kPersistentSelector[] = "endIdlePersistentSelection";
    /// The application whose floating windows the tutorial's selections move among.
    static constexpr char kTutorialApplication[] = "Kivrel";

    void debugLog(const std::string& line);
    std::string localized(const std::string& text) const;
    void applyLevelRule();
    void tutorialAtActivation();
    /// Whether a press of the command with target `target` goes ahead; may keep the
    /// selection where it is.
    bool tutorialAllowsKey(std::size_t command, std::uint32_t& target);
    void tutorialAtDeactivation();

    void followSoon();

    // The double tap and the persistent selection.
    /// Feeds a modifier change at `now` (on the event clock) to the tap detector; true
    /// when it was taken care of (a persistent selection is up, or a double tap just
    /// made one).
    bool tapsHandled(bool wasHeld, bool isHeld, std::uint32_t flags, DoubleTap::Moment at);
    void enterPersistentSelection();
    /// Ends the persistent selection as the key `why` names: cancelled (back to the
    /// window it started on) or brought forward.
    void endPersistentSelection(const std::string& why, bool cancel);
    /// Called by `deactivateOverlay`: gives the keyboard back and stops the clock.
    void leavePersistentSelection(const std::string& why);
    void persistentKeySeen();
    void otherKeyPressed(const Notification& note);
    /// The window the under key goes to from the current one.
    std::uint32_t underTarget(std::uint32_t flags);

    AgentServices services_;
    TBXWindowArray& windows_;
    TBXKeyHandler& keyHandler_;
    NotificationCenter& center_;
    std::vector<NotificationCenter::Token> observers_;
    std::vector<DistributedNotifications::Token> distributedObservers_;
    std::optional<DistributedNotifications::Token> paneLaunchObserver_;

    RepeatGate repeatGate_;
    AgentSettings settings_;
    /// The command keys of `settings_`, shared with the key handler.
    TBXKeyHandler::KeyList keyCodes_;
    Color overlayColor_;
    std::vector<std::string> keyCodePrefNames_;
    std::uint32_t modifierKeyMask_ = 0;
    std::uint32_t currentModifiers_ = 0;
    Value::Dictionary infoDictionary_;
    std::shared_ptr<TBXOverlayView> myOverlay_;
    TBXTransparentWindow window_;
    std::shared_ptr<ViewNode> HUDContainerView_;
    std::shared_ptr<ViewNode> oldHUDContainerView_;
    std::unique_ptr<ViewAnimation> windowMorph_;
    TBXHUDTheme theme_;
    std::string pathToPrefPane_;
    std::uint32_t currentWindowID_ = 0;
    std::uint32_t startingWindowID_ = 0;
    SelectionMoves moves_;
    bool currentlyActive_ = false;
    bool tutorialMode_ = false;
    /// The tutorial's progress: 0 started ... 10 complete (see the tutorial's hooks).
    int tutorialStep_ = 0;
    bool takingScreenshot_ = false;
    bool openingPrefPane_ = false;
    bool webPageOpened_ = false;
    bool prefsPaneOpened_ = false;
    bool awake_ = false;
    DoubleTap doubleTap_;
    bool persistent_ = false;
    std::string persistentEndReason_;
    /// What ended the selection when it is deactivated next ("" for a release).
    std::string endingKey_;

    Localizer localize_;
    std::function<void()> accessibilityGuide_;
};

}  // namespace kivrel
