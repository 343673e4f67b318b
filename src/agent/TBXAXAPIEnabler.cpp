/*
 * Asks the user to switch on access and then watches for it with a chain of short run-loop steps
 * instead of a waiting loop. enableAPI() shows the alert, opens the pane and takes the first step.
 * refreshOverlay() either finishes or places or hides the highlight and queues itself again. Fades
 * run as a second chain beside the polling, with alpha_ as their shared position. Whether Kivrel's
 * own pane was open at the start is remembered in kvPrefPaneOpen_ and decides how the guide ends.
 */
#include "agent/TBXAXAPIEnabler.h"

#include <algorithm>
#include <mutex>

#include "agent/TutorialRequest.h"
#include "base/Constants.h"
#include "base/ValueConversions.h"
#include "platform/Alerts.h"

namespace kivrel {

namespace {

// Delayed steps are queued and cancelled under these names. They must differ, or cancelling a fade
// would also stop the polling.
constexpr char kPollSelector[] = "refreshOverlay";
constexpr char kFadeSelector[] = "fadeStep";
/// On-screen windows below no window (every one), desktop elements left out.
constexpr std::uint32_t kOnScreenWindows = window_list_option::kOnScreenOnly |
                                           window_list_option::kOnScreenBelowWindow |
                                           window_list_option::kExcludeDesktopElements;

// Replaces the first "%@" only. A translation without the placeholder comes back unchanged.
std::string withFirstPlaceholder(std::string text, const std::string& value) {
    const auto at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

TBXAXAPIEnabler::TBXAXAPIEnabler(const Services& services, HighlightWindow& window,
                                 AlertFunction alert, Localizer localize, std::string systemPane)
    : services_(services),
      window_(window),
      alert_(std::move(alert)),
      localize_(std::move(localize)),
      systemPane_(std::move(systemPane)) {
    window_.setFrame(Rect{}, false);
}

// Queued steps hold a plain pointer to this object, so both chains must be cancelled before it
// goes.
TBXAXAPIEnabler::~TBXAXAPIEnabler() {
    services_.runLoop.cancelPreviousPerformRequests(this, kPollSelector);
    services_.runLoop.cancelPreviousPerformRequests(this, kFadeSelector);
}

TBXAXAPIEnabler* TBXAXAPIEnabler::sharedTBXAXAPIEnabler(const Services* services,
                                                        HighlightWindow* window,
                                                        AlertFunction alert, Localizer localize,
                                                        std::string systemPane) {
    // Made once, under a lock, and kept until the process ends.
    static std::mutex creation;
    static TBXAXAPIEnabler* shared = nullptr;
    std::lock_guard<std::mutex> lock(creation);
    // Without both services and a window the answer is null, and a later call that brings them can
    // still make the guide. Services holds references, so what they refer to must outlive it.
    if (!shared && services && window)
        shared = new TBXAXAPIEnabler(*services, *window, std::move(alert), std::move(localize),
                                     std::move(systemPane));
    return shared;
}

void TBXAXAPIEnabler::debugLog(const std::string& line) {
    if (services_.preferences.getBoolean(TBXShouldDebug, TBXKVAppID))
        services_.log.log("Kivrel agent:" + line);
}

std::string TBXAXAPIEnabler::localized(const std::string& text) const {
    return localizedText(localize_, text);
}

void TBXAXAPIEnabler::enableAPI() {
    Bundles& bundles = services_.bundles;
    const std::string executable = ValueConversions::stringFor(
        bundles.infoDictionary(bundles.mainBundlePath()), "CFBundleExecutable");
    services_.processes.activateAgent();
    const int answer = alert_(
        localized("Enable Access for Assistive Devices."),
        withFirstPlaceholder(
            localized("%@ needs Universal Access activated to work properly.\n\nPlease select "
                      "the \"Enable access for assistive devices\" checkbox in the Universal "
                      "Access pane in System Preferences.\n"),
            executable),
        localized("Open System Preferences"), localized("Quit"));
    if (answer == kAlertSecondButtonReturn) {
        services_.application.terminate();
        return;
    }
    // Any answer but the first button ends here, with no pane opened and no polling started.
    if (answer != kAlertFirstButtonReturn) return;
    // Taken before openFile() sends the settings host to another pane; asked later, it would no
    // longer tell what the user had open.
    kvPrefPaneOpen_ = DictionaryForApp(kSystemPreferencesName, "Kivrel").has_value();
    if (!services_.workspace.openFile(kUniversalAccessPane)) {
        debugLog("    could not open the Universal Access pane");
        return;
    }
    // Asked again while it already guides the user: one chain of polling steps is enough.
    services_.runLoop.cancelPreviousPerformRequests(this, kPollSelector);
    polling_ = true;
    refreshOverlay();
}

// Access is tested first, so the step that finds it on returns without queuing another, and that
// alone ends the chain; polling_ only reports the state.
void TBXAXAPIEnabler::refreshOverlay() {
    if (services_.accessibility.isEnabled()) {
        finish();
        return;
    }
    if (systemPreferencesPSN()) {
        if (services_.processes.frontmostBundleIdentifier() == std::string(TBXSystemPrefID)) {
            const Rect frame = UAFrameRect();
            // An empty frame means the Universal Access window is not on screen, for instance
            // because the user went to another pane. The polling goes on, so the highlight returns
            // with the window.
            if (frame == Rect{}) {
                hideHighlight();
            } else {
                // Only the first step that sees the window starts a fade. Without shown_ every
                // poll would set the opacity back to zero; later steps just move the highlight
                // along with the window.
                if (!shown_) fadeInOverlay();
                shown_ = true;
                window_.setFrame(frame, true);
            }
        } else {
            hideHighlight();
        }
    }
    schedulePoll();
}

void TBXAXAPIEnabler::schedulePoll() {
    services_.runLoop.performAfterDelay(this, kPollSelector, kPollInterval,
                                        [this] { refreshOverlay(); });
}

// Also right when the highlight never appeared: alpha_ is then already 0, and the first fade step
// merely orders the window out.
void TBXAXAPIEnabler::finish() {
    polling_ = false;
    fadeOutOverlay();
    shown_ = false;
    // The settings host is quit only if Kivrel's pane was not open when the guide started;
    // otherwise the user is taken back to that pane.
    if (kvPrefPaneOpen_) {
        reopenKivrelPane();
        TutorialRequest::postIfNeverClosed(services_.preferences, services_.distributed,
                                           services_.application.currentDate());
    } else if (std::optional<std::int32_t> host = systemPreferencesPSN()) {
        if (!services_.processList.killProcess(*host))
            debugLog("    could not quit the settings host");
    }
}

// The system-wide pane is tried before the per-user one and the first that exists is opened. An
// empty path is skipped, and with neither present nothing happens.
void TBXAXAPIEnabler::reopenKivrelPane() {
    const std::string userPane = services_.files.homeFolder() + "/" + kUserPane;
    for (const std::string& pane : {systemPane_, userPane}) {
        if (pane.empty() || !services_.bundles.fileExists(pane)) continue;
        services_.workspace.openFile(pane);
        return;
    }
}

void TBXAXAPIEnabler::hideHighlight() {
    // A fade step left in the queue would go on changing the opacity of the hidden window.
    services_.runLoop.cancelPreviousPerformRequests(this, kFadeSelector);
    window_.orderOut();
    shown_ = false;
}

void TBXAXAPIEnabler::fadeInOverlay() {
    // Opacity and frame are set before the window is ordered in, so it never flashes up opaque or
    // at its former place.
    alpha_ = 0;
    window_.setAlphaValue(alpha_);
    window_.setFrame(UAFrameRect(), true);
    window_.orderFrontAndMakeKey();
    fadeTo(1, false);
}

void TBXAXAPIEnabler::fadeOutOverlay() {
    fadeTo(0, true);
}

// Drops the pending step of an earlier fade first, so that two fades never pull alpha_ in opposite
// directions. The new fade starts from the current alpha_, which makes a reversal smooth.
void TBXAXAPIEnabler::fadeTo(double target, bool orderOutAtEnd) {
    // Steps on the run loop rather than one blocking loop, so that keys and the polling
    // go on while the highlight fades.
    services_.runLoop.cancelPreviousPerformRequests(this, kFadeSelector);
    services_.runLoop.performAfterDelay(this, kFadeSelector, kFadeStep,
                                        [=, this] { fadeStep(target, orderOutAtEnd); });
}

void TBXAXAPIEnabler::fadeStep(double target, bool orderOutAtEnd) {
    // 0.02 / 0.5 gives 0.04 a step, so a full fade takes about 25 steps.
    const double change = kFadeStep / kFadeDuration;
    // Clamping with min and max lands exactly on the target, even when the steps do not add up
    // evenly. The comparison below relies on this to end the chain.
    alpha_ =
        alpha_ < target ? std::min(target, alpha_ + change) : std::max(target, alpha_ - change);
    window_.setAlphaValue(alpha_);
    if (alpha_ != target) {
        services_.runLoop.performAfterDelay(this, kFadeSelector, kFadeStep,
                                            [=, this] { fadeStep(target, orderOutAtEnd); });
    } else if (orderOutAtEnd) {
        window_.orderOut();
    }
}

Rect TBXAXAPIEnabler::UAFrameRect() {
    std::optional<WindowInfo> ua = DictionaryForApp(kSystemPreferencesName, kUniversalAccessWindow);
    if (!ua) return Rect{};
    const Rect& b = ua->bounds;
    // The window list measures y downwards from the top of the main screen, the result upwards
    // from its bottom. On a screen 1000 high, a window at y 100 with height 300 gets y 600.
    return {b.x, services_.screens.mainScreenHeight() - b.y - b.height, b.width, b.height};
}

std::optional<std::int32_t> TBXAXAPIEnabler::systemPreferencesPSN() {
    return services_.processList.processWithBundleIdentifier(TBXSystemPrefID);
}

std::optional<WindowInfo> TBXAXAPIEnabler::DictionaryForApp(const std::string& application,
                                                            const std::string& window) {
    std::optional<std::vector<WindowInfo>> list =
        services_.windowList.copyWindowInfo(kOnScreenWindows, 0);
    // An unavailable list is answered like a window that was not found, so a poll hides the
    // highlight and tries again at the next step.
    if (!list) {
        debugLog("    the window list is unavailable");
        return std::nullopt;
    }
    // Title and owner must both match, since another application may have a window of the same
    // title.
    for (const WindowInfo& w : *list)
        if (w.title == window && w.ownerName == application) return w;
    return std::nullopt;
}

}  // namespace kivrel
