/*
 * Ties each supported kind of desktop to functions that probe it, open its session and read its
 * keyboard layout. The probes look at the environment first and then, depending on the desktop,
 * try a connection to the display, to sway or to the session bus; on failure they leave a reason
 * for the user. The openers pass their arguments on to the backends. A kind without a row gives
 * null, and the exit code is then asked for separately.
 */
#include "desktops/DesktopTable.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "gnome/GnomeSession.h"
#include "kwin/KWinSession.h"
#include "linux/XkbKeyboardLayout.h"
#include "sway/SwayFollowedKeyboardLayout.h"
#include "sway/SwaySession.h"
#include "x11/X11FollowedKeyboardLayout.h"
#include "x11/X11Session.h"

namespace kivrel {

namespace {

// A variable that is set but empty counts as not set.
bool variableSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool x11Reachable(std::string& error) {
    if (!variableSet("DISPLAY")) {
        error = "no X display (DISPLAY is not set); Kivrel needs an X11 session or sway";
        return false;
    }
    // DISPLAY may name a server that is not running, so only a connection settles it; the reason
    // for a failure comes from the attempt itself.
    return XcbConnection::open(error) != nullptr;
}

bool swayReachable(std::string& error) {
    if (!variableSet("WAYLAND_DISPLAY")) {
        error = "no Wayland display (WAYLAND_DISPLAY is not set) for sway's session";
        return false;
    }
    return SwayIpc::open(SwayIpc::socketPath(), error) != nullptr;
}

/// Whether the session bus answers a connection, before Qt starts: the address's
/// socket path (the agent's default is $XDG_RUNTIME_DIR/bus); other kinds of address
/// are left to the bus library to judge.
bool sessionBusReachable() {
    std::string address =
        std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    if (address.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        // An empty XDG_RUNTIME_DIR counts as missing: user 1000 then gets
        // "unix:path=/run/user/1000/bus".
        address =
            "unix:path=" +
            std::string(runtime && *runtime ? runtime : "/run/user/" + std::to_string(::getuid())) +
            "/bus";
    }
    const std::string prefix = "unix:path=";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // An address such as "unix:abstract=..." counts as reachable untried.
    if (address.rfind(prefix, 0) != 0) return true;
    // The path ends at a comma (more keys follow) or a semicolon (another address follows). In
    // "unix:path=/run/user/1000/bus,guid=ab" the comma is at 28 and the prefix is 10 long, which
    // leaves the 18 characters of the path. With neither mark, the count exceeds what is left and
    // substr takes the rest.
    const std::string path =
        address.substr(prefix.size(), address.find_first_of(",;") - prefix.size());
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // Equal length is refused too, so that a zero byte from the cleared structure always ends the
    // copied path.
    if (path.size() >= sizeof(where.sun_path)) return false;
    std::memcpy(where.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A socket file left behind with no listener fails here. Success shows that something accepts
    // connections at the path; no bus message is exchanged.
    const bool reached =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof(where)) == 0;
    ::close(fd);
    return reached;
}

bool gnomeReachable(std::string& error) {
    if (!variableSet("WAYLAND_DISPLAY")) {
        error = "no Wayland display (WAYLAND_DISPLAY is not set) for GNOME's session";
        return false;
    }
    if (!sessionBusReachable()) {
        error = "no session bus, through which GNOME Shell's Kivrel extension answers";
        return false;
    }
    return true;
}

// The table holds plain function pointers of one exact type, so each backend's opener is wrapped
// to fit it.
std::unique_ptr<DesktopSession> openX11(std::string& error, DesktopSession::Log log) {
    return X11Session::open(error, std::move(log));
}

std::unique_ptr<DesktopSession> openSway(std::string& error, DesktopSession::Log log) {
    return SwaySession::open(error, std::move(log));
}

std::unique_ptr<DesktopSession> openGnome(std::string& error, DesktopSession::Log log) {
    return GnomeSession::open(error, std::move(log));
}

bool kwinReachable(std::string& error) {
    if (!variableSet("WAYLAND_DISPLAY")) {
        error = "no Wayland display (WAYLAND_DISPLAY is not set) for KDE Plasma's session";
        return false;
    }
    if (!sessionBusReachable()) {
        error = "no session bus, through which KWin loads Kivrel's script";
        return false;
    }
    return true;
}

std::unique_ptr<DesktopSession> openKWin(std::string& error, DesktopSession::Log log) {
    return KWinSession::open(error, std::move(log));
}

std::unique_ptr<FollowedKeyboardLayout> x11Layout() {
    return X11FollowedKeyboardLayout::open();
}

/// On sway, sway's own layout, as the agent's keyboard reads it.
std::unique_ptr<FollowedKeyboardLayout> swayLayout() {
    return SwayFollowedKeyboardLayout::open();
}

/// On GNOME and KDE Plasma, the layout the environment gives, as the agent's keyboard reads
/// it.
std::unique_ptr<FollowedKeyboardLayout> defaultLayout() {
    return XkbKeyboardLayout::fromNames("");
}

// clang-format off
constexpr std::array kRows = {
    DesktopRow{SessionBackend::Kind::kX11, "X11", "xcb", false, x11Reachable, openX11, x11Layout},
    DesktopRow{SessionBackend::Kind::kSway, "sway", "wayland", true, swayReachable, openSway,
               swayLayout},
    DesktopRow{SessionBackend::Kind::kGnome, "GNOME", "wayland", true, gnomeReachable, openGnome,
               defaultLayout},
    DesktopRow{SessionBackend::Kind::kKWin, "KDE Plasma", "wayland", true, kwinReachable, openKWin,
               defaultLayout},
};
// clang-format on

}  // namespace

// The row lives in a constant table, so the pointer stays valid for the whole run and the caller
// must not free it.
const DesktopRow* DesktopTable::rowFor(SessionBackend::Kind kind) {
    for (const DesktopRow& row : kRows)
        if (row.kind == kind) return &row;
    return nullptr;
}

// Does not check whether the kind has a row: a supported kind would get 4 as well, so the answer
// means something only after rowFor gave null.
int DesktopTable::exitCodeWithout(SessionBackend::Kind kind) {
    return kind == SessionBackend::Kind::kUnknownOverride ? 2 : 4;
}

}  // namespace kivrel
