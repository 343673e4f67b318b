/*
 * Picks the desktop layer from environment variables, read through the caller's lookup, and words
 * the refusal for the two kinds that cannot run. The first matching rule wins: the override, then
 * sway's socket, then a Wayland session's desktop name, then X11.
 */
#include "linux/SessionBackend.h"

namespace kivrel {

namespace {

// A std::string must not be built from a null pointer, so an unset variable becomes empty; the
// tests below therefore treat unset and empty alike.
std::string valueOf(const std::function<const char*(const char*)>& get, const char* name) {
    const char* value = get(name);
    return value ? value : "";
}

}  // namespace

SessionBackend SessionBackend::choose(const std::function<const char*(const char*)>& get) {
    const std::string forced = valueOf(get, "KIVREL_BACKEND");
    if (forced == "x11") return {Kind::kX11, ""};
    if (forced == "sway") return {Kind::kSway, ""};
    if (forced == "gnome") return {Kind::kGnome, ""};
    if (forced == "kwin") return {Kind::kKWin, ""};
    // The match is exact and case-sensitive: "X11" ends here instead of falling back to detection.
    if (!forced.empty()) return {Kind::kUnknownOverride, forced};
    // Tested before the desktop name, so a sway socket wins even when XDG_CURRENT_DESKTOP names
    // GNOME.
    if (!valueOf(get, "SWAYSOCK").empty()) return {Kind::kSway, ""};
    if (!valueOf(get, "WAYLAND_DISPLAY").empty() || valueOf(get, "XDG_SESSION_TYPE") == "wayland") {
        const std::string desktop = valueOf(get, "XDG_CURRENT_DESKTOP");
        // A list such as "ubuntu:GNOME" or "GNOME-Classic:GNOME".
        if (desktop.find("GNOME") != std::string::npos) return {Kind::kGnome, ""};
        if (desktop.find("KDE") != std::string::npos) return {Kind::kKWin, ""};
        // The name may be empty here; message() then leaves out the parentheses.
        return {Kind::kUnsupportedWayland, desktop};
    }
    return {Kind::kX11, ""};
}

std::string SessionBackend::message() const {
    switch (kind) {
        case Kind::kX11:
            return "";
        case Kind::kSway:
            return "";
        case Kind::kGnome:
            return "";
        case Kind::kKWin:
            return "";
        case Kind::kUnsupportedWayland:
            return "Kivrel does not support this Wayland desktop" +
                   (name.empty() ? std::string() : " (" + name + ")") +
                   " yet; it works on X11 sessions, on sway, on GNOME and on KDE Plasma "
                   "(KIVREL_BACKEND=x11 starts it on XWayland anyway, where it sees only the "
                   "X11 programs' windows)";
        case Kind::kUnknownOverride:
            return "KIVREL_BACKEND is \"" + name + "\"; it takes x11, sway, gnome or kwin";
    }
    return "";
}

}  // namespace kivrel
