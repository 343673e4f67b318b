#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "agent/HighlightWindow.h"
#include "base/Localizer.h"
#include "base/Rect.h"
#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Bundles.h"
#include "platform/DistributedNotifications.h"
#include "platform/Files.h"
#include "platform/Preferences.h"
#include "platform/ProcessList.h"
#include "platform/Processes.h"
#include "platform/RunLoop.h"
#include "platform/Screens.h"
#include "platform/SystemLog.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"

namespace kivrel {

/// Guides the user to switch on access for assistive software when it is off: an alert
/// offers to open the settings host's Universal Access pane, and while that pane is in
/// front a red highlight sits over the checkbox to tick. Once access is on, the
/// highlight fades away and the user goes back to Kivrel's pane (and its tutorial) or
/// the settings host quits.
class TBXAXAPIEnabler {
public:
    /// Shows a modal alert with a default and an alternate button; answers the button
    /// pressed (kAlertFirstButtonReturn for the default one).
    using AlertFunction =
        std::function<int(const std::string& message, const std::string& information,
                          const std::string& button, const std::string& alternate)>;

    struct Services {
        Accessibility& accessibility;
        Processes& processes;
        ProcessList& processList;
        Workspace& workspace;
        Bundles& bundles;
        Preferences& preferences;
        DistributedNotifications& distributed;
        WindowList& windowList;
        Screens& screens;
        RunLoop& runLoop;
        Application& application;
        Files& files;
        SystemLog& log;
    };

    static constexpr char kSystemPreferencesName[] = "System Preferences";
    static constexpr char kUniversalAccessWindow[] = "Universal Access";
    static constexpr char kUniversalAccessPane[] =
        "/System/Library/PreferencePanes/UniversalAccessPref.prefPane";
    /// Where a per-user installation puts Kivrel's pane, below the home folder.
    static constexpr char kUserPane[] = ".local/share/kivrel/PreferencePanes/Kivrel.prefPane";
    /// The fades take about this long, in steps of `kFadeStep` seconds.
    static constexpr double kFadeDuration = 0.5;
    static constexpr double kFadeStep = 0.02;
    static constexpr double kPollInterval = 0.01;

    /// `systemPane` is where a system-wide installation puts Kivrel's pane.
    TBXAXAPIEnabler(const Services& services, HighlightWindow& window, AlertFunction alert,
                    Localizer localize, std::string systemPane);
    ~TBXAXAPIEnabler();
    TBXAXAPIEnabler(const TBXAXAPIEnabler&) = delete;
    TBXAXAPIEnabler& operator=(const TBXAXAPIEnabler&) = delete;

    /// The process's one guide, made on the first call with the arguments given; later
    /// calls answer it and ignore them. Nothing before it was made.
    static TBXAXAPIEnabler* sharedTBXAXAPIEnabler(const Services* services = nullptr,
                                                  HighlightWindow* window = nullptr,
                                                  AlertFunction alert = {}, Localizer localize = {},
                                                  std::string systemPane = {});

    /// Starts the guide: the alert, then the settings host and the polling.
    void enableAPI();
    /// One polling step; schedules the next while access is off.
    void refreshOverlay();
    void fadeInOverlay();
    void fadeOutOverlay();
    /// The Universal Access window's frame in Kivrel's space; empty when not on screen.
    Rect UAFrameRect();
    /// The running settings host's process; nothing when it does not run.
    std::optional<std::int32_t> systemPreferencesPSN();
    /// The first on-screen window, front to back, with exactly that title and owner.
    std::optional<WindowInfo> DictionaryForApp(const std::string& application,
                                               const std::string& window);

    bool KVPrefPaneOpen() const { return kvPrefPaneOpen_; }
    bool isShown() const { return shown_; }
    bool isPolling() const { return polling_; }

private:
    void finish();
    void reopenKivrelPane();
    void hideHighlight();
    void fadeTo(double target, bool orderOutAtEnd);
    void fadeStep(double target, bool orderOutAtEnd);
    void schedulePoll();
    void debugLog(const std::string& line);
    std::string localized(const std::string& text) const;

    Services services_;
    HighlightWindow& window_;
    AlertFunction alert_;
    Localizer localize_;
    std::string systemPane_;
    bool kvPrefPaneOpen_ = false;
    /// The highlight was faded in since it was last hidden.
    bool shown_ = false;
    bool polling_ = false;
    double alpha_ = 0;
};

}  // namespace kivrel
