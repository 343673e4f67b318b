#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Localizer.h"
#include "base/NotificationCenter.h"
#include "model/CrashReportOffer.h"
#include "pane/PaneView.h"
#include "platform/Alerts.h"
#include "platform/Appearance.h"
#include "platform/Application.h"
#include "platform/Bundles.h"
#include "platform/CrashReports.h"
#include "platform/DistributedNotifications.h"
#include "platform/Files.h"
#include "platform/HelpViewer.h"
#include "platform/KeyboardLayout.h"
#include "platform/Preferences.h"
#include "platform/PreferencesHost.h"
#include "platform/ProcessList.h"
#include "platform/RunLoop.h"
#include "platform/Sound.h"
#include "platform/SystemLog.h"
#include "platform/UpdateChecker.h"
#include "platform/WebProbe.h"
#include "platform/Workspace.h"

namespace kivrel {

/// Kivrel's preference pane: the agent's control and the way to help and the web. It
/// switches no windows itself; it writes the shared settings and the agent does the
/// work. The settings host calls the life-cycle operations in the order declared here.
class TBXKivrelPreferencePane {
public:
    /// The host's answers to "may the pane be left?".
    static constexpr int NSUnselectCancel = 0;
    static constexpr int NSUnselectNow = 1;
    static constexpr int kGeneralTab = 0;
    static constexpr int kKeysTab = 1;
    // The form's controls, by tag.
    static constexpr int kHorizontalWrapTag = 30, kVerticalWrapTag = 31;
    static constexpr int kKeyRepeatTag = 70, kInitialDelayTag = 71, kRepeatRateTag = 72;
    static constexpr int kAnimateTag = 73, kDoubleTapTag = 74;
    static constexpr int kPersistentDoubleTapCell = 74, kPersistentOtherCell = 75;
    static constexpr int kCycleAscendingItem = 50, kCycleDescendingItem = 51;
    /// The settings domain where help books are registered.
    static constexpr char kHelpDomain[] = "org.kivrel.help";
    static constexpr char kRegisteredBooks[] = "RegisteredBooks";

    struct Services {
        Preferences& preferences;
        DistributedNotifications& distributed;
        ProcessList& processes;
        KeyboardLayout& keyboardLayout;
        Appearance& appearance;
        Workspace& workspace;
        Bundles& bundles;
        Files& files;
        Application& application;
        RunLoop& runLoop;
        Alerts& alerts;
        Sound& sound;
        SystemLog& log;
        WebProbe& web;
        HelpViewer& help;
        UpdateChecker& updater;
        CrashReports& crashReports;
        PreferencesHost& host;
    };

    TBXKivrelPreferencePane(const Services& services, Localizer localize = {});
    ~TBXKivrelPreferencePane();
    TBXKivrelPreferencePane(const TBXKivrelPreferencePane&) = delete;
    TBXKivrelPreferencePane& operator=(const TBXKivrelPreferencePane&) = delete;

    // Life cycle, in the host's order.
    static void initialize(Preferences& preferences, SystemLog& log);
    bool initWithBundle(const std::string& bundlePath);
    void setView(PaneView* view) { view_ = view; }
    void mainViewDidLoad();
    void willSelect();
    void didSelect();
    int shouldUnselect();
    void didUnselect();

    // The agent.
    std::optional<std::int32_t> agentPSN();
    bool startAgent();
    void stopAgent();
    void relaunch();
    void toggleAgent(int buttonState);
    void setAgentVisualsOn(const DistributedNotification* notification);
    void setAgentVisualsOff();
    void updateAgentVisuals();
    void syncPrefsAndNotifyAgent();
    void updatePreferences();

    // The settings form.
    /// Loads every setting into the form, storing the defaults the domain lacks.
    void readUserPrefs();
    /// A checkbox changed (by its tag).
    void enableChecked(int tag, bool on);
    /// An item of a pop-up was chosen (by its tag).
    void popUpSelected(int itemTag);
    void changeSlider(int tag, float value);
    void updatePersistentState(int selectedCell);
    /// The colour well's colour changed; `isTheSystemColor` when it is the desktop's
    /// highlight colour as the default button put it there (not one picked alike).
    void updateColorInfo(const Color& color, bool isTheSystemColor);
    /// The colour well: the host's colour panel, placed beside the window when the pane
    /// was selected, opens with the well's colour; a colour chosen there is the overlay's.
    void chooseOverlayColor(const Color& current);
    void useSystemColor();
    void autoUpdateChecked(bool on);
    void checkForUpdates();

    // Keys and modifiers.
    /// A key went down in the key field of that tag (the key's index), or the field
    /// was about to be edited otherwise (nothing): assigns the key when it is free.
    void captureKey(int tag, std::optional<std::uint16_t> keyDown);
    /// The keys tab came up: the movement keys' names, their marks, the conflicts alert.
    void updateHotKeyFields();
    bool hotKeyIsDuplicateAtIndex(int index) const;
    std::string modifierGlyphs() const;
    /// A modifier checkbox (its tag is its bit) changed to that state.
    void updateModifierStates(std::uint32_t bit, bool on);
    /// The modifier matrix was clicked; its selected cell's tag, if a cell is selected.
    void updateButtonStates(std::optional<std::uint32_t> selectedCell);

    // Help, tabs and the web.
    int RegisterMyHelpBook();
    void displayHelp(int tag);
    void switchToTab(const DistributedNotification& notification);
    void tabViewDidSelectTabViewItem(int index);
    void launchURL(const std::string& url);
    /// A page the embedded help view is about to load: true to load it in place.
    bool webViewDidStartProvisionalLoad(const std::string& url);
    void feedback();
    void visit();
    void runTutorial();

    /// The pane's alert: a sheet, or nothing when its suppression setting holds true.
    void displayAlertwitheMessage(const std::string& message, const std::string& information,
                                  const std::optional<std::string>& suppressionKey,
                                  const std::optional<std::string>& helpAnchor);

    const std::string& bundlePath() const { return bundlePath_; }
    std::int32_t loadedVersion() const { return loadedVersion_; }
    const std::vector<std::string>& helpAnchors() const { return helpAnchors_; }
    const std::vector<std::int32_t>& keyCodes() const { return keyCodes_; }
    std::uint32_t modifierStateMask() const { return modifierStateMask_; }
    NotificationCenter& localCenter() { return local_; }

private:
    void debugLog(const std::string& line);
    std::string localized(const std::string& text) const;
    std::string resourcePath(const std::string& name) const;
    void loadCredits();
    void setUpUpdateChecker();
    bool helpBookIsRegistered(const std::string& book);
    /// The name of the pane's help book.
    std::string helpBook() const;
    void readModifierMask();
    void writeModifierMask();
    void refuseToClearLastModifier();
    void refreshConflictMarks();
    bool movementKeysConflict() const;
    /// Whether the alert's suppression setting holds true.
    bool suppressed(const char* key);
    void readKeyCodes();
    void readOverlayColor();
    void showChoicesOfTheirOwn();
    /// The key's name in the current keyboard layout, without modifiers.
    std::string keyName(std::int32_t keyCode) const;

    Services services_;
    Localizer localize_;
    PaneView* view_ = nullptr;
    std::string bundlePath_;
    Value::Dictionary infoDictionary_;
    std::int32_t loadedVersion_ = 0;
    std::optional<std::int32_t> launchedAgent_;
    std::uint32_t modifierStateMask_ = 0;
    std::vector<std::string> helpAnchors_;
    std::vector<std::int32_t> keyCodes_;
    std::vector<DistributedNotifications::Token> observers_;
    NotificationCenter local_;
    std::optional<NotificationCenter::Token> tutorialObserver_;
    std::unique_ptr<CrashReportOffer> crashReportOffer_;
};

}  // namespace kivrel
