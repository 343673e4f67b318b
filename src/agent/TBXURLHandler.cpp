/*
 * Receives addresses of the agent's own URL scheme and carries out the command each one names.
 * getUrl() tidies the address, decodes it and splits it at slashes; two parts name a command,
 * three a preference tab, and anything else brings the "Unknown URL" alert. Setting commands store
 * the value, flush it, notify the preference pane and then confirm with an alert. A tab request
 * waits in tabIdentifier_ while the pane is still being launched.
 */
#include "agent/TBXURLHandler.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <mutex>

#include "agent/InstalledPane.h"
#include "base/Constants.h"
#include "base/PathNames.h"
#include "base/ValueConversions.h"

namespace kivrel {

namespace {

constexpr char kSettingUpdated[] = "Kivrel setting updated";
constexpr char kOk[] = "Ok";

/// The two-part commands, in the order they are looked up.
enum class Word {
    Tutorial,
    Update,
    Debug,
    NoDebug,
    Beep,
    NoBeep,
    ShowHUD,
    HideHUD,
    ShowContent,
    HideContent
};
struct CommandWord {
    const char* text;
    Word word;
};
// clang-format off
constexpr CommandWord kCommandWords[] = {
    {"tutorial", Word::Tutorial},
    {"update", Word::Update},
    {"debug", Word::Debug},           {"no-debug", Word::NoDebug},
    {"beep", Word::Beep},             {"no-beep", Word::NoBeep},
    {"show-hud", Word::ShowHUD},      {"hide-hud", Word::HideHUD},
    {"show-content", Word::ShowContent}, {"hide-content", Word::HideContent},
};
// clang-format on
constexpr char kDisplayPrefTab[] = "displayPrefTab";

// Empty parts are kept, so "a//b" gives "a", "" and "b", and an empty text gives one empty part.
// Callers rely on this when they count parts.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        // When no separator is left, `at` is npos and the length is far too large; substr() cuts
        // it off at the end of the text.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Whether the bytes are UTF-8: no stray or missing continuation bytes, no overlong
/// forms, no surrogates, nothing beyond U+10FFFF.
bool isUtf8(const std::string& s) {
    // The smallest code that needs 0, 1, 2 or 3 continuation bytes. A lower result is an overlong
    // form: C0 AF decodes to 0x2F, below 0x80, and is refused.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        std::uint32_t code = c;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, code = c & 0x07;
        } else {
            // A continuation byte in the lead position, or a byte from F8 upwards.
            return false;
        }
        // i + more is the index of the sequence's last byte, so this catches a text that ends in
        // the middle of a character.
        if (i + more >= s.size()) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            code = (code << 6) | (d & 0x3F);
        }
        if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

}  // namespace

TBXURLHandler::TBXURLHandler(const Services& services, AlertFunction alert, Localizer localize)
    : services_(services), alert_(std::move(alert)), localize_(std::move(localize)) {
    const std::string agent = services_.bundles.mainBundlePath();
    const Value::Dictionary info = services_.bundles.infoDictionary(agent);
    scheme_ = ValueConversions::stringFor(info, "CFBundleDisplayName");
    // Lower case is the usual form of a scheme, whose case does not matter in an address.
    std::transform(scheme_.begin(), scheme_.end(), scheme_.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // An agent without a display name registers no scheme, and a failed registration is only
    // logged; the handler below is installed in either case.
    if (!scheme_.empty() && !services_.urlEvents.setDefaultHandlerForURLScheme(
                                scheme_, ValueConversions::stringFor(info, "CFBundleIdentifier")))
        debugLog("       the handler of " + scheme_ + ": addresses could not be registered");
    services_.urlEvents.setHandler([this](const std::string& url) { getUrl(url); });
    // Three levels up from the agent: /P/K.prefPane/Contents/Resources/A.app gives /P/K.prefPane.
    // displayPrefTab() checks that a pane really is there before opening it.
    pathToPrefPane_ = PathNames::removeLastComponents(agent, 3);
}

// The URL handler and the launch observer both call back through a plain pointer to this object,
// so both must be gone before it is.
TBXURLHandler::~TBXURLHandler() {
    services_.urlEvents.setHandler({});
    if (paneLaunchObserver_) services_.distributed.removeObserver(*paneLaunchObserver_);
}

TBXURLHandler* TBXURLHandler::sharedTBXURLHandler(const Services* services, AlertFunction alert,
                                                  Localizer localize) {
    // Made once, under a lock, and kept until the process ends.
    static std::mutex creation;
    static TBXURLHandler* shared = nullptr;
    std::lock_guard<std::mutex> lock(creation);
    // Without services the answer is null until a later call supplies them.
    if (!shared && services) shared = new TBXURLHandler(*services, std::move(alert), localize);
    return shared;
}

void TBXURLHandler::debugLog(const std::string& line) {
    // Read anew for every line, so the debug commands take effect without a restart.
    if (services_.preferences.getBoolean(TBXShouldDebug, TBXKVAppID))
        services_.log.log("Kivrel agent:" + line);
}

std::string TBXURLHandler::localized(const std::string& text) const {
    return localizedText(localize_, text);
}

std::string TBXURLHandler::standardizedPath(const std::string& url) {
    std::string out;
    for (const std::string& part : split(url, '/')) {
        if (part == ".") continue;
        if (part.empty() && !out.empty()) continue;  // a run of slashes, or the end
        if (!out.empty() && out.back() != '/') out += '/';
        if (part.empty()) {
            out += '/';  // the leading slash of an absolute path
            continue;
        }
        out += part;
    }
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// Answers nothing for a malformed escape or a result that is not valid text; getUrl() then treats
// the address as unknown.
std::optional<std::string> TBXURLHandler::decodedPercentEscapes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two characters after the percent sign; "%4" at the end of the text is
        // refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, the letter A. One character may take several escapes, such
        // as "%C3%A9", so UTF-8 can be checked only on the finished text.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // A NUL would cut the text short wherever it goes next (a notice's object, a log).
    if (!isUtf8(out) || out.find('\0') != std::string::npos) return std::nullopt;
    return out;
}

void TBXURLHandler::getUrl(const std::string& url) {
    services_.processes.activateAgent();
    // Checked before the address is split, copied or logged, which keeps the work on an oversized
    // one small.
    if (url.size() > kMaxURLLength) {
        displayUnknownURLDialog();
        return;
    }
    const std::string path = standardizedPath(url);
    debugLog("    getURL:" + path);
    const std::optional<std::string> decoded = decodedPercentEscapes(path);
    if (!decoded) {
        displayUnknownURLDialog();
        return;
    }
    debugLog("    Decoded URL is " + *decoded);
    const std::vector<std::string> parts = split(*decoded, '/');
    if (parts.size() == 3) {
        tabIdentifier_ = parts[2];
        if (parts[1] == localized(kDisplayPrefTab))
            displayPrefTab();
        else
            displayUnknownURLDialog();
    } else if (parts.size() != 2 || !runCommand(parts[1])) {
        displayUnknownURLDialog();
    }
}

// False means that no command matched, and leaves the alert to getUrl().
bool TBXURLHandler::runCommand(const std::string& text) {
    // The address is compared with the translated command words, not with the table's own text. If
    // two translations are equal, the earlier entry wins.
    auto found = std::find_if(std::begin(kCommandWords), std::end(kCommandWords),
                              [&](const CommandWord& c) { return localized(c.text) == text; });
    if (found == std::end(kCommandWords)) return false;
    switch (found->word) {
        case Word::Tutorial:
            showTutorial();
            break;
        case Word::Update:
            services_.updater.checkForUpdates();
            break;
        case Word::Debug:
        case Word::NoDebug:
            setDebugTo(found->word == Word::Debug);
            break;
        case Word::Beep:
        case Word::NoBeep:
            setBeepTo(found->word == Word::Beep);
            break;
        case Word::ShowHUD:
        case Word::HideHUD:
            // The stored setting says whether to hide, so "show-hud" stores false; the content
            // setting below says whether to show.
            setShouldHideHUDTo(found->word == Word::HideHUD);
            break;
        case Word::ShowContent:
        case Word::HideContent:
            setShouldShowContentTo(found->word == Word::ShowContent);
            break;
    }
    return true;
}

void TBXURLHandler::displayPrefTab() {
    // A running settings host is told the tab at once. Otherwise the pane is opened and the tab is
    // sent when the pane reports its launch.
    if (services_.workspace.isApplicationRunning(TBXSystemPrefID)) {
        services_.distributed.post({TBXPrefPaneToTab, tabIdentifier_, {}});
        return;
    }
    // Outside an installed pane the folder above the agent is no pane to open.
    if (!InstalledPane::at(pathToPrefPane_, services_.bundles)) return;
    services_.workspace.openFile(pathToPrefPane_);
    // One observer is enough: a second address that arrives before the launch only replaces
    // tabIdentifier_, and the latest tab is the one sent.
    if (!paneLaunchObserver_)
        paneLaunchObserver_ = services_.distributed.addObserver(
            TBXKVPrefPaneLaunched, std::nullopt, [this](const auto&) { openPrefsToTab(); });
}

void TBXURLHandler::openPrefsToTab() {
    if (tabIdentifier_) services_.distributed.post({TBXPrefPaneToTab, tabIdentifier_, {}});
    // The observer serves a single launch. Left in place, it would send every later launch of the
    // pane to this old tab.
    if (paneLaunchObserver_) {
        services_.distributed.removeObserver(*paneLaunchObserver_);
        paneLaunchObserver_.reset();
    }
}

void TBXURLHandler::showTutorial() {
    services_.distributed.post({TBXKVRunTutorial, std::string(TBXKVAgentID), {}});
}

// Synchronizes before setting but not after, so each caller must go on to
// syncPrefsAndNotifyPrefPane() to flush the new value and announce it.
void TBXURLHandler::storeSetting(const char* key, bool value) {
    services_.preferences.synchronize(TBXKVAppID);
    services_.preferences.setValue(key, Value::boolean(value), TBXKVAppID);
}

// Storing and notifying come before the alert, so neither depends on the user dismissing it. The
// other setters keep the same order.
void TBXURLHandler::setDebugTo(bool on) {
    storeSetting(TBXShouldDebug, on);
    syncPrefsAndNotifyPrefPane();
    displayDialogForSettingAndStatus(localized("Debug"), on);
}

void TBXURLHandler::setBeepTo(bool on) {
    storeSetting(TBXShouldBeep, on);
    syncPrefsAndNotifyPrefPane();
    displayDialogForSettingAndStatus(localized("Beep"), on);
}

void TBXURLHandler::setShouldHideHUDTo(bool hide) {
    storeSetting(TBXHideHUD, hide);
    services_.preferences.synchronize(TBXKVAppID);
    syncPrefsAndNotifyPrefPane();
    std::string info = localized("The HUD setting has been set to %@");
    // The text names the resulting state, so true reads "hidden" here, whereas in
    // setShouldShowContentTo() true reads "visible".
    const std::string state = localized(hide ? "hidden" : "visible");
    if (auto at = info.find("%@"); at != std::string::npos) info.replace(at, 2, state);
    alert_(localized(kSettingUpdated), info, localized(kOk));
}

void TBXURLHandler::setShouldShowContentTo(bool show) {
    storeSetting(TBXShowContent, show);
    services_.preferences.synchronize(TBXKVAppID);
    syncPrefsAndNotifyPrefPane();
    std::string info = localized(
        "The Window content setting has been set to %@\n(Use SPACE key to toggle visibility "
        "for the current window)");
    const std::string state = localized(show ? "visible" : "hidden");
    // A translation that lacks the placeholder is shown as it stands, without the state.
    if (auto at = info.find("%@"); at != std::string::npos) info.replace(at, 2, state);
    alert_(localized(kSettingUpdated), info, localized(kOk));
}

void TBXURLHandler::displayDialogForSettingAndStatus(const std::string& setting, bool on) {
    std::string info = localized("The %@ setting has been turned %@");
    // Each pass fills the first "%@" still left, so "Debug" and "on" give "The Debug setting has
    // been turned on". A translation must therefore name the setting before the state.
    for (const std::string& value : {setting, localized(on ? "on" : "off")})
        if (auto at = info.find("%@"); at != std::string::npos) info.replace(at, 2, value);
    alert_(localized(kSettingUpdated), info, localized(kOk));
}

void TBXURLHandler::displayUnknownURLDialog() {
    alert_(localized("Unknown URL"), localized("That URL isn't recognized by Kivrel"),
           localized(kOk));
}

// The flush must come before the notice: a listener that rereads the preferences on hearing it
// could otherwise still find the old value.
void TBXURLHandler::syncPrefsAndNotifyPrefPane() {
    services_.preferences.synchronize(TBXKVAppID);
    services_.distributed.post({TBXKVPrefsChanged, std::string(TBXKVAgentID), {}});
}

}  // namespace kivrel
