/*
 * Runs a desktop session over KWin by turning calls into named commands with JSON arguments for
 * the script host, and the host's events into updates of the window list and the keyboard.
 * connect() hands over the hooks and loads the script; a Hello that dispatch() later takes from
 * the queue marks the script present and has the chords bound. beforeSleep() closes a turn by
 * dropping what was read and noticing a script that went silent, and end() unloads it. What was
 * sent to a script counts only for that script, so a new Hello resets it.
 */
#include "kwin/KWinSession.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/Constants.h"

namespace kivrel {

namespace {

using nlohmann::json;

/// The scale Qt knows for the screen with this logical rectangle (KWin 5's script does
/// not tell it).
std::optional<double> qtScaleOf(const Rect& logical) {
    // Without a QGuiApplication there are no screens to ask, so the scale stays unknown instead of
    // defaulting to 1.
    if (!qGuiApp) return std::nullopt;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        // Position and size must both match exactly, so two screens of equal size are told apart
        // by where they stand.
        if (g.x() == logical.x && g.y() == logical.y && g.width() == logical.width &&
            g.height() == logical.height)
            return screen->devicePixelRatio();
    }
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& s : list) text += (text.empty() ? "" : ", ") + s;
    return text;
}

}  // namespace

std::string KWinSession::scriptFolder() {
    // .../Kivrel.prefPane/Contents/Resources/KivrelAgent.app/Contents/MacOS/KivrelAgent
    std::error_code error;
    // The link names the running executable whatever the working directory. Four steps up from
    // KivrelAgent pass MacOS, Contents and KivrelAgent.app and end in Resources, so the result is
    // Resources/kwin; moving the binary within the bundle changes that count.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (self.parent_path().parent_path().parent_path().parent_path() / "kwin").string();
}

std::unique_ptr<KWinSession> KWinSession::open(std::string& error, Log log) {
    // The host gets a copy of the log, since the session still needs it; only the last use below
    // moves it.
    std::unique_ptr<KWinScriptHost> host = KWinScriptHost::open(scriptFolder(), error, log);
    if (!host) return nullptr;
    return std::make_unique<KWinSession>(std::move(host), static_cast<std::int32_t>(::getpid()),
                                         std::move(log));
}

// The helpers call back through host_ and services_ points at sibling members, so host_ must be
// declared before them: it is then built first and destroyed last. The lambdas hold this, which
// ties them to the session's address.
KWinSession::KWinSession(std::unique_ptr<KWinScriptHost> host, std::int32_t self, Log log)
    : host_(std::move(host)),
      self_(self),
      log_(std::move(log)),
      windows_([this](const std::string& command) { return host_->request(command); }, qtScaleOf,
               // The overlay is a window of the agent's; it takes no part in a selection.
               [self](const WindowInfo& w) {
                   return w.ownerPID == self && w.title == kOverlayWindowTitle;
               }),
      keyboard_([this](const std::vector<std::string>& s) { return setChords(s); }),
      applications_(
          [this](const std::string& id) {
              const std::optional<std::string> answer =
                  host_->request("Activate", json{{"id", id}}.dump());
              // No answer is read as an empty object, and text that does not parse gives a
              // discarded value instead of an exception; both end as not found.
              const json found = json::parse(answer.value_or("{}"), nullptr, false);
              return found.is_object() && found.value("found", false);
          },
          windows_),
      // No bell: the agent beeps through the sound theme.
      services_{&windows_,      &windows_,      &keyboard_, &keyboard_, &applications_,
                &applications_, &applications_, nullptr,    nullptr} {}

KWinSession::~KWinSession() = default;

void KWinSession::connect(Hooks hooks) {
    // The hooks are set before the script is loaded, so the keyboard already has them when the
    // Hello is dispatched and the chords are bound.
    keyboard_.setGrabbedKeys(std::move(hooks.commandKeys));
    keyboard_.setServiced(std::move(hooks.serviced));
    keyboard_.setActivationFlags(std::move(hooks.activationFlags));
    // The script says Hello once it runs; the chords are bound then.
    if (!host_->load())
        std::cerr << "KivrelAgent: KWin did not load Kivrel's script from "
                  << KWinSession::scriptFolder() << "\n";
}

DesktopSession::State KWinSession::dispatch() {
    for (const KWinScriptHost::Event& e : host_->takeEvents()) {
        switch (e.kind) {
            case KWinScriptHost::Event::kHello:
                log(" Kivrel's KWin script says Hello (KWin " + e.text + "'s scripting API)");
                // A new script knows nothing the agent set up: the chords, the overlay's
                // place.
                present_ = true;
                // placeOverlay() skips a screen it has already sent, so without this reset a new
                // script would never get the rule for an unchanged screen.
                overlayScreen_.reset();
                windows_.screensChanged();
                keyboard_.scriptPresent(true);
                break;
            case KWinScriptHost::Event::kChordPressed:
                log(" KWin: chord " + e.text);
                keyboard_.chordPressed(e.text);
                break;
            case KWinScriptHost::Event::kWindowsChanged:
                windows_.newTurn();
                break;
            case KWinScriptHost::Event::kScreensChanged:
                windows_.screensChanged();
                break;
            case KWinScriptHost::Event::kLog:
                log(e.text);
                break;
        }
    }
    return State::kRunning;
}

DesktopSession::State KWinSession::beforeSleep() {
    // What was read this turn is read anew in the next; changed keys or modifiers bind
    // the chords again.
    windows_.newTurn();
    // Clearing present_ makes this fire once per loss. The keyboard hears of it before refresh(),
    // which then works with the script known to be gone.
    if (present_ && !host_->present()) {
        // The script stopped answering: what it bound may be gone with it.
        present_ = false;
        keyboard_.scriptPresent(false);
    }
    keyboard_.refresh();
    return State::kRunning;
}

// Nothing means that no script answered in time; an empty list means that the answer named no
// refused chord.
std::optional<std::vector<std::string>> KWinSession::setChords(
    const std::vector<std::string>& sequences) {
    const std::optional<std::string> answer =
        host_->request("SetChords", json{{"shortcuts", sequences}}.dump());
    if (!answer) return std::nullopt;
    const json result = json::parse(*answer, nullptr, false);
    std::vector<std::string> refused;
    if (result.is_object() && result.contains("refused") && result["refused"].is_array())
        for (const json& s : result["refused"])
            if (s.is_string()) refused.push_back(s.get<std::string>());
    log(" KWin binds the chords " + joined(sequences));
    // A refusal is told once, not at each binding. If F5 is refused twice running, the second time
    // is silent; a binding without refusals in between stores the empty list, so a later refusal
    // of F5 is told again.
    if (refused != toldRefused_) {
        toldRefused_ = refused;
        if (!refused.empty()) {
            // Not only in the debug log: the chord is dead until it is freed.
            const std::string line =
                "KWin refused the chords " + joined(refused) +
                ": another shortcut holds them (System Settings > Shortcuts tells which); "
                "free them there or choose other keys in Kivrel Preferences";
            log(" " + line);
            std::cerr << "KivrelAgent: " << line << "\n";
        }
    }
    return refused;
}

// True means only that the command was handed to a script, not that the window has moved, as
// send() does not wait. Fractions of the frame are cut off: 100.7 becomes 100.
bool KWinSession::place(const std::string& title, const Rect& frame, bool overlay) {
    json rule{{"pid", self_},
              {"caption", title},
              {"x", static_cast<int>(frame.x)},
              {"y", static_cast<int>(frame.y)},
              {"width", static_cast<int>(frame.width)},
              {"height", static_cast<int>(frame.height)}};
    // Only the agent's ordinary windows carry a kind; the overlay's rule is the one without it.
    if (!overlay) rule["kind"] = "window";
    return host_->send("Place", rule.dump());
}

void KWinSession::placeOverlay(const Rect& screen) {
    // An empty optional equals no rectangle, so the first call after a Hello sends the rule.
    if (overlayScreen_ == screen) return;
    if (!place(kOverlayWindowTitle, screen, true)) return;
    // Remembered only once the send succeeded, so that a call made while no script was there is
    // tried again the next time.
    overlayScreen_ = screen;
    std::ostringstream where;
    where << screen;
    log(" KWin places the overlay over the screen " + where.str());
}

void KWinSession::ownWindowFocus(bool focused, std::uint32_t flags) {
    if (focused != focused_)
        log(focused ? " a window of the agent's has the keyboard"
                    : " the agent's windows lost the keyboard");
    focused_ = focused;
    // Passed on even when the focus is unchanged, since the modifier flags may differ; only the
    // log line is kept to real changes.
    keyboard_.windowFocus(focused, flags);
}

bool KWinSession::placeOwnWindow(std::uint32_t, const std::string& title, const Rect& frame) {
    return place(title, frame, false);
}

void KWinSession::bringOwnWindowForward(std::uint32_t, const std::string& title) {
    // Searches the raw records rather than allWindows(), because they carry KWin's own id, which
    // Activate needs. The caller's window number is not used: process and caption identify the
    // window, and the first match wins.
    const std::optional<std::vector<KWinWindowRecord>> records = windows_.records();
    if (!records) return;
    for (const KWinWindowRecord& r : *records)
        if (r.pid == self_ && r.caption == title) {
            host_->request("Activate", json{{"id", r.id}}.dump());
            // The records were read before the activation, so they are dropped for the next reader
            // to see the new active window.
            windows_.newTurn();
            return;
        }
}

void KWinSession::end() {
    host_->unload();
    // Cleared here so that beforeSleep() does not report the unloaded script as lost once more.
    present_ = false;
    keyboard_.scriptPresent(false);
}

}  // namespace kivrel
