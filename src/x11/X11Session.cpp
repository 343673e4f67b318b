#include "x11/X11Session.h"

namespace kivrel {

namespace {

/// The connection, made to log before the services are made on it.
std::unique_ptr<XcbConnection> withLog(std::unique_ptr<XcbConnection> x, DesktopSession::Log log) {
    x->setLog(std::move(log));
    // What a selection reads several times is asked once a turn of the event loop.
    x->keepAnswersForATurn();
    return x;
}

}  // namespace

std::unique_ptr<X11Session> X11Session::open(std::string& error, Log log) {
    std::unique_ptr<XcbConnection> x = XcbConnection::open(error);
    if (!x) return nullptr;
    return std::make_unique<X11Session>(std::move(x), std::move(log));
}

X11Session::X11Session(std::unique_ptr<XcbConnection> connection, Log log)
    : x_(withLog(std::move(connection), std::move(log))),
      windowList_(*x_),
      screens_(*x_),
      keyboard_(*x_),
      applications_(*x_, windowList_),
      interruptions_(*x_),
      services_{&windowList_,   &screens_,      &keyboard_,     &keyboard_,     &applications_,
                &applications_, &applications_, &applications_, &interruptions_} {}

void X11Session::connect(Hooks hooks) {
    keyboard_.setGrabbedKeys(std::move(hooks.commandKeys));
    keyboard_.setServiced(std::move(hooks.serviced));
    x_->flush();
}

DesktopSession::State X11Session::dispatch() {
    x_->dispatchPending();
    return x_->lost() ? State::kEnded : State::kRunning;
}

DesktopSession::State X11Session::beforeSleep() {
    // What xcb queued while a reply was awaited (no socket activity announces those),
    // the key grabs following the key list, and what is buffered sent: nothing wakes
    // the agent but an event.
    if (x_->lost()) return State::kEnded;
    x_->newTurn();
    x_->dispatchPending();
    keyboard_.refreshGrabs();
    x_->flush();
    return State::kRunning;
}

void X11Session::nameOwnWindow(std::uint32_t window, const std::string&) {
    x_->setWindowClass(window, "kivrel", "Kivrel");
}

void X11Session::bringOwnWindowForward(std::uint32_t window, const std::string&) {
    applications_.activate(window);
}

}  // namespace kivrel
