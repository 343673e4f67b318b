#include "gnome/GnomeSession.h"

#include <unistd.h>

#include <cstdlib>

#include "base/Constants.h"

namespace kivrel {

std::unique_ptr<GnomeSession> GnomeSession::open(std::string& error, Log log) {
    std::unique_ptr<GnomeShell> shell = GnomeShell::open(error, std::move(log));
    if (!shell) return nullptr;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && *runtime && ::access(runtime, W_OK) == 0
                                   ? std::string(runtime)
                                   : "/run/user/" + std::to_string(::getuid());
    return std::make_unique<GnomeSession>(std::move(shell), static_cast<std::int32_t>(::getpid()),
                                          folder);
}

GnomeSession::GnomeSession(std::unique_ptr<GnomeShell> shell, std::int32_t self,
                           const std::string& runtimeFolder)
    : shell_(std::move(shell)),
      // An overlay window of the agent's would take no part in a selection.
      windows_(*shell_,
               [self](const WindowInfo& w) {
                   return w.ownerPID == self && w.title == kOverlayWindowTitle;
               }),
      keyboard_({[this](const std::vector<std::string>& a) { return shell_->setChords(a); },
                 [this] { return shell_->beginKeyboard(); }, [this] { shell_->endKeyboard(); }}),
      applications_(*shell_, windows_),
      overlay_({[this] { return windows_.monitors(); },
                [this](const GnomeOverlayRecord& r) { return shell_->showOverlay(r); },
                [this] { shell_->hideOverlay(); }},
               GnomeOverlay::panelFileIn(runtimeFolder)),
      // No bell: the agent beeps through the sound theme.
      services_{&windows_,      &windows_,      &keyboard_, &keyboard_, &applications_,
                &applications_, &applications_, nullptr,    nullptr} {}

GnomeSession::~GnomeSession() = default;

void GnomeSession::connect(Hooks hooks) {
    keyboard_.setGrabbedKeys(std::move(hooks.commandKeys));
    keyboard_.setServiced(std::move(hooks.serviced));
    keyboard_.setActivationFlags(std::move(hooks.activationFlags));
    shell_->setHandlers(
        {[this](bool present) {
             windows_.newTurn();
             keyboard_.shellPresent(present);
         },
         [this](const std::string& accelerator, std::uint32_t mask, std::uint32_t time) {
             keyboard_.chordPressed(accelerator, mask, time);
         },
         [this](std::uint32_t keycode, std::uint32_t keysym, std::uint32_t mask, bool pressed,
                std::uint32_t time) { keyboard_.key(keycode, keysym, mask, pressed, time); }});
    keyboard_.refresh();
}

DesktopSession::State GnomeSession::beforeSleep() {
    // What was read this turn is read anew in the next; changed keys or modifiers bind
    // the chords again; the keyboard is taken or given back as the selection asks.
    windows_.newTurn();
    keyboard_.refresh();
    return State::kRunning;
}

void GnomeSession::end() {
    overlay_.hide();
    keyboard_.end();
}

}  // namespace kivrel
