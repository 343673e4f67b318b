#pragma once

#include <cstdint>

// Names both programs agree on: the identifiers, the keys of the shared settings
// domain and the names of the notifications that pass between the agent and the pane.

namespace kivrel {

// Identifiers. The settings domain is named after the pane.
inline constexpr char TBXKVAppID[] = "org.kivrel.Kivrel";
inline constexpr char TBXKVAgentID[] = "org.kivrel.KivrelAgent";
/// The title of the agent's overlay window, by which the desktop's rules find it.
inline constexpr char kOverlayWindowTitle[] = "Kivrel overlay";
// The settings host: its D-Bus name, and what stands for it wherever a program looks for it.
inline constexpr char TBXSystemPrefID[] = "org.kivrel.SettingsHost";

// The activation modifiers by default: Control and Option, in Carbon modifier bits.
inline constexpr std::uint32_t DEFAULT_MODIFIER_MASK = 0x1800;

// Settings keys.
inline constexpr char TBXModifierMask[] = "modifierKeyMask";
inline constexpr char TBXUpPref[] = "moveUpHotKey";
inline constexpr char TBXRightPref[] = "moveRightHotKey";
inline constexpr char TBXDownPref[] = "moveDownHotKey";
inline constexpr char TBXLeftPref[] = "moveLeftHotKey";
inline constexpr char TBXUnderPref[] = "moveUnderHotKey";
inline constexpr char TBXOpenPrefPanePref[] = "openPrefPane";
inline constexpr char TBXScreenshotPref[] = "takeScreenshot";
inline constexpr char TBXScreenClosePref[] = "closeWindow";
inline constexpr char TBXPreviewPref[] = "showPreview";
inline constexpr char TBXCancelPref[] = "CancelSelection";
inline constexpr char TBXSnapPref[] = "SnapToSelection";
inline constexpr char TBXAnimate[] = "AnimateOverlay";
inline constexpr char TBXAutoRepeat[] = "autoRepeat";
inline constexpr char TBXRepeatRate[] = "repeatRate";
inline constexpr char TBXInitialDelay[] = "initialDelay";
inline constexpr char TBXOverlayColor[] = "overlayColor";
inline constexpr char TBXHWrap[] = "EnableHorizontalWrap";
inline constexpr char TBXVWrap[] = "EnableVerticalWrap";
inline constexpr char TBXHSort[] = "HorizontalSortOrder";
inline constexpr char TBXVSort[] = "VerticalSortOrder";
inline constexpr char TBXShouldBeep[] = "Beep";
inline constexpr char TBXHideHUD[] = "hideHUD";
inline constexpr char TBXShowContent[] = "showContent";
inline constexpr char TBXShouldDebug[] = "Debug";
inline constexpr char TBXFirstLaunch[] = "firstLaunch";
inline constexpr char TBXTutorialDone[] = "tutorialWasClosed";
inline constexpr char TBXSuppressHKeyTaken[] = "suppressHotkeyTakenAlert";
inline constexpr char TBXsuppressHKeysTaken[] = "suppressHotkeysTakenAlert";
inline constexpr char TBXSuppressModAlert[] = "suppressModifierAlert";
inline constexpr char TBXsuppressMissionControl[] = "suppressMissionControl";
inline constexpr char TBXActivateDoubleClick[] = "doubleClickToActivate";
inline constexpr char TBXPersistentDoubleClick[] = "doubleClickForPersistent";
inline constexpr char TBXCycleAscending[] = "ActionKeyCyclesAscending";
// Where the desktop binds keys for the agent (sway): a selection starts at the first
// command key, and the activation modifiers alone are not bound.
inline constexpr char TBXActivateHotKey[] = "hotKeyToActivate";
// The update checker's switch for automatic checks, and the date of the last crash
// report the crash reporter has seen.
inline constexpr char TBXAutomaticUpdateChecks[] = "SUEnableAutomaticChecks";
inline constexpr char TBXLastCrashReportDate[] = "LastCrashReportDate";

// The entry of a key assignment dictionary that holds the key code as a decimal string.
inline constexpr char TBXKeycode[] = "keycode";

// Distributed notifications between the agent and the pane.
inline constexpr char TBXKVPrefsChanged[] = "Kivrel Preferences Changed";
inline constexpr char TBXKVPrefPaneLaunched[] = "Kivrel PrefPane Launched";
inline constexpr char TBXKVAgentLaunched[] = "Kivrel Agent Launched";
inline constexpr char TBXKVAgentIsTerminating[] = "Kivrel Agent Is Terminating";
inline constexpr char TBXKVAgentShouldTerminate[] = "Kivrel Agent Should Terminate";
inline constexpr char TBXKVRunTutorial[] = "Kivrel Should Run Tutorial";
inline constexpr char TBXPrefPaneToTab[] = "Kivrel PrefPane Switch to tab";
inline constexpr char TBXKVPrefPaneLaunchAgent[] = "Launch Kivrel Agent";
inline constexpr char TBXKVAgentDisableAutoLaunch[] = "Kivrel Agent shouldn't auto-launch";

// User information key of "Kivrel Agent Launched": the agent's build number.
inline constexpr char TBXKVAgentVersion[] = "TBXKVAgentVersion";

// Keys of the pane bundle's information dictionary read besides the standard ones.
inline constexpr char TBXProductPage[] = "TBXProductPage";
inline constexpr char TBXFeedbackPage[] = "TBXFeedbackPage";

}  // namespace kivrel
