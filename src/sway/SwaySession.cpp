#include "sway/SwaySession.h"

#include <unistd.h>

#include "base/Constants.h"
#include "linux/CrashRequest.h"

namespace kivrel {

namespace {

/// A string as a regular expression that matches it alone, for sway's criteria.
std::string exactly(const std::string& text) {
    std::string pattern = "^";
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}\"").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

}  // namespace

std::unique_ptr<SwaySession> SwaySession::open(std::string& error, Log log) {
    std::unique_ptr<SwayIpc> requests = SwayIpc::open(SwayIpc::socketPath(), error);
    if (!requests) return nullptr;
    std::unique_ptr<SwayIpc> events = SwayIpc::open(SwayIpc::socketPath(), error);
    if (!events) return nullptr;
    // The overlay's layer surfaces, on a Wayland connection of the agent's own.
    std::string why;
    std::unique_ptr<LayerShellOverlay> layers = LayerShellOverlay::open(why, log);
    auto session = std::make_unique<SwaySession>(std::move(requests), std::move(events),
                                                 static_cast<std::int32_t>(::getpid()), log,
                                                 std::move(layers), why);
    if (!session->listening()) {
        error = "sway did not let the agent hear its key bindings";
        return nullptr;
    }
    session->keepRecord(SwayIpc::socketPath());
    return session;
}

SwaySession::SwaySession(std::unique_ptr<SwayIpc> requests, std::unique_ptr<SwayIpc> events,
                         std::int32_t self, Log log, std::unique_ptr<LayerShellOverlay> layers,
                         std::string why)
    : log_(log),
      requests_(std::move(requests)),
      events_(std::move(events)),
      // The overlay is a window of the agent's on sway; it takes no part in a selection.
      windows_(*requests_,
               [self](const WindowInfo& w) {
                   return w.ownerPID == self && w.title == kOverlayWindowTitle;
               }),
      capture_(windows_, log),
      keyboard_(*requests_),
      applications_(*requests_, windows_),
      layers_(std::move(layers)),
      noLayersWhy_(std::move(why)),
      // No bell: the agent beeps through the sound theme.
      services_{&windows_, &windows_, &keyboard_,    &keyboard_,    &applications_, &applications_,
                &capture_, nullptr,   layers_.get(), layers_.get(), &capture_} {
    requests_->setLog(log);
    events_->setLog(log);
    if (layers_) listenToLayers();
    listening_ = events_->subscribe({"binding", "shutdown", "workspace", "input"});
    // What a selection reads several times is asked once a turn of the event loop.
    windows_.keepAnswersForATurn();
}

SwaySession::~SwaySession() = default;

void SwaySession::listenToLayers() {
    // Keys that are no modifiers as they come; the modifiers as the compositor says they
    // are held (also right after the keyboard came); the keyboard's coming and going.
    WaylandKeyboard::Handlers handlers;
    handlers.key = [this](const KeyEvent& e) { keyboard_.windowKey(e, false, 0); };
    handlers.modifiers = [this](std::uint32_t flags) { keyboard_.windowFocus(true, flags); };
    handlers.focus = [this](bool entered) {
        keyboard_.windowFocus(entered, keyboard_.heldFlags());
    };
    layers_->keyboard().setHandlers(std::move(handlers));
}

std::vector<int> SwaySession::eventDescriptors() const {
    std::vector<int> fds{events_->fd()};
    if (layers_) fds.push_back(layers_->connection().fd());
    return fds;
}

void SwaySession::connect(Hooks hooks) {
    keyboard_.setGrabbedKeys(std::move(hooks.commandKeys));
    keyboard_.setServiced(std::move(hooks.serviced));
    keyboard_.setActivationFlags(std::move(hooks.activationFlags));
    keyboard_.setModifiersAlone(std::move(hooks.modifiersAlone));
    keyboard_.setCancelKey(std::move(hooks.cancelKey));
    keyboard_.readKeymap();
    keyboard_.refreshBindings();
    if (layers_) return;
    // The log exists from here on; the session was opened before it.
    if (log_)
        log_("    no layer surfaces (" + noLayersWhy_ + "): the overlay is a floating window");
    addOverlayRule();
}

DesktopSession::State SwaySession::dispatch() {
    State state = State::kRunning;
    for (const SwayIpc::Message& m : events_->readEvents()) {
        // The event loop's boundary: a record sway never sends is passed over, whatever
        // the JSON library makes of it.
        try {
            handle(m, state);
        } catch (const nlohmann::json::exception& e) {
            note(std::string(" sway IPC: an event passed over: ") + e.what());
        }
    }
    if (state != State::kRunning) return state;
    if (layers_ && !layers_->connection().dispatch()) {
        // The overlay's connection broke while sway still answers (a request the
        // compositor refused): the agent cannot show a selection any more, and says so by
        // ending, its bindings removed.
        note("    the overlay's Wayland connection broke: the agent ends");
        keyboard_.removeBindings();
        return State::kEndedWithOurWindows;
    }
    if (!events_->lost()) return state;
    // The connection broke (or its framing did), but sway may still be there: the agent
    // goes on hearing it on a new one. What it missed meanwhile (a reloaded
    // configuration) is made good by installing the bindings and the rule again.
    if (!events_->reconnect()) return State::kEndedWithOurWindows;
    keyboard_.bindingsDropped();
    if (!layers_) addOverlayRule();
    return state;
}

void SwaySession::handle(const SwayIpc::Message& m, State& state) {
    // A payload that is no JSON object (sway never sends one) is passed over.
    if (!m.payload.is_object()) return;
    switch (m.type) {
        case SwayIpc::kBindingEvent:
            keyboard_.bindingEvent(m.payload);
            break;
        case SwayIpc::kShutdownEvent:
            state = State::kEndedWithOurWindows;
            break;
        case SwayIpc::kInputEvent:
            // A keyboard came or went, or its keymap or layout changed.
            keyboard_.readKeymap();
            break;
        case SwayIpc::kWorkspaceEvent: {
            // A reloaded configuration drops what the agent added at run time.
            const auto change = m.payload.find("change");
            if (change != m.payload.end() && *change == "reload") {
                keyboard_.bindingsDropped();
                if (!layers_) addOverlayRule();
                note(" sway reloaded its configuration: the bindings and the rule again");
            }
            break;
        }
        default:
            break;
    }
}

void SwaySession::keepRecord(const std::string& socket) {
    socket_ = socket;
    record_ = SwayBindingRecord::forSocket(socket);
    const std::vector<std::string> leftovers = record_->read();
    if (!leftovers.empty())
        note(" taking back " + std::to_string(leftovers.size()) +
             " bindings an earlier agent left in sway");
    for (const std::string& command : leftovers) requests_->runCommand(command);
    record_->remove();
    keyboard_.setInstalledChanged(
        [this](const std::vector<std::string>& unbindings) { recordBindings(unbindings); });
}

void SwaySession::recordBindings(const std::vector<std::string>& unbindings) {
    if (!record_) return;
    if (!record_->write(unbindings)) note(" cannot write " + record_->path());
    if (unbindings.empty()) {
        CrashRequest::clear();
        return;
    }
    std::string commands;
    for (const std::string& command : unbindings)
        commands += (commands.empty() ? "" : ";") + command;
    if (!CrashRequest::prepare(socket_, SwayFrames::frame(SwayIpc::kRunCommand, commands),
                               record_->path()))
        note(" the bindings are too many for the crash handler to take back");
}

void SwaySession::end() {
    keyboard_.removeBindings();
    CrashRequest::clear();
}

DesktopSession::State SwaySession::beforeSleep() {
    // Changed keys or modifiers in the settings install the bindings again.
    windows_.newTurn();
    // A save panel or an alert of the agent's is typed into: the overlay lets the
    // keyboard go meanwhile.
    if (layers_) layers_->lendKeyboard(!keyboard_.serviced());
    if (requests_->lost()) return State::kRunning;  // the event connection tells the end
    keyboard_.refreshBindings();
    if (layers_) layers_->connection().flush();
    return State::kRunning;
}

std::string SwaySession::criteriaFor(const std::string& title) {
    return std::string("[app_id=\"") + exactly(TBXKVAgentID) + "\" title=\"" + exactly(title) +
           "\"]";
}

void SwaySession::addOverlayRule() {
    // The overlay covers the screen it shows on, above every window, and never tiles;
    // its app id is the agent's bus name (main sets it). It goes to the layout's origin,
    // not the workspace's: a bar or panel at the top moves the workspace down.
    // (The rule's commands are quoted: unquoted, all but the first would run at once.)
    requests_->runCommand(
        "for_window " + criteriaFor(kOverlayWindowTitle) +
        " \"floating enable, border none, sticky enable, move absolute position 0 0\"");
}

void SwaySession::bringOwnWindowForward(std::uint32_t, const std::string& title) {
    requests_->runCommand(criteriaFor(title) + " focus");
}

bool SwaySession::placeOwnWindow(std::uint32_t, const std::string& title, const Rect& frame) {
    // Before the window maps (a rule), and now, should it be mapped already.
    const std::string where = "floating enable, move absolute position " +
                              std::to_string(static_cast<int>(frame.x)) + " " +
                              std::to_string(static_cast<int>(frame.y));
    requests_->runCommand("for_window " + criteriaFor(title) + " \"" + where + "\"");
    return true;
}

}  // namespace kivrel
