#include "desktops/DesktopTable.h"

#include <array>
#include <cstdlib>

#include "linux/XkbKeyboardLayout.h"
#include "sway/SwaySession.h"
#include "x11/X11FollowedKeyboardLayout.h"
#include "x11/X11Session.h"

namespace kivrel {

namespace {

bool variableSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool x11Reachable(std::string& error) {
    if (!variableSet("DISPLAY")) {
        error = "no X display (DISPLAY is not set); Kivrel needs an X11 session or sway";
        return false;
    }
    return XcbConnection::open(error) != nullptr;
}

bool swayReachable(std::string& error) {
    if (!variableSet("WAYLAND_DISPLAY")) {
        error = "no Wayland display (WAYLAND_DISPLAY is not set) for sway's session";
        return false;
    }
    return SwayIpc::open(SwayIpc::socketPath(), error) != nullptr;
}

std::unique_ptr<DesktopSession> openX11(std::string& error, DesktopSession::Log log) {
    return X11Session::open(error, std::move(log));
}

std::unique_ptr<DesktopSession> openSway(std::string& error, DesktopSession::Log log) {
    return SwaySession::open(error, std::move(log));
}

std::unique_ptr<FollowedKeyboardLayout> x11Layout() {
    return X11FollowedKeyboardLayout::open();
}

/// On sway, the layout the environment gives, as the agent's sway keyboard reads it.
std::unique_ptr<FollowedKeyboardLayout> swayLayout() {
    return XkbKeyboardLayout::fromNames("");
}

// clang-format off
constexpr std::array kRows = {
    DesktopRow{SessionBackend::Kind::kX11, "X11", "xcb", false, x11Reachable, openX11, x11Layout},
    DesktopRow{SessionBackend::Kind::kSway, "sway", "wayland", true, swayReachable, openSway,
               swayLayout},
};
// clang-format on

}  // namespace

const DesktopRow* DesktopTable::rowFor(SessionBackend::Kind kind) {
    for (const DesktopRow& row : kRows)
        if (row.kind == kind) return &row;
    return nullptr;
}

int DesktopTable::exitCodeWithout(SessionBackend::Kind kind) {
    return kind == SessionBackend::Kind::kUnknownOverride ? 2 : 4;
}

}  // namespace kivrel
