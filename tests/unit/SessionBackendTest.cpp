// Which desktop the agent is on, from the session's environment.
#include <gtest/gtest.h>

#include <map>

#include "linux/SessionBackend.h"

namespace kivrel {
namespace {

using Kind = SessionBackend::Kind;

// Feeds made-up environments to the backend choice and checks the desktop it picks and the message
// that goes with it. The table holds one environment per row, and a loop hands each to
// SessionBackend::choose through a lookup function, so the real environment of the machine running
// the test plays no part. Rows share no state and can be added or reordered freely.
TEST(SessionBackend, TheEnvironmentChoosesTheDesktop) {
    struct Case {
        const char* name;
        // A variable missing here is unset, while one mapped to "" is set but empty; the last row
        // depends on that difference.
        std::map<std::string, std::string> env;
        Kind kind;
        const char* said;  // part of the message, "" for none
    };
    // The rows fix the precedence. KIVREL_BACKEND beats what the displays suggest, so DISPLAY=:0
    // with KIVREL_BACKEND=gnome gives kGnome. Without it, a Wayland sign (a non-empty
    // WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland) outranks DISPLAY, and just then does the
    // desktop's name matter: GNOME with session type x11 stays kX11.
    const Case cases[] = {
        {"X11", {{"DISPLAY", ":0"}}, Kind::kX11, ""},
        {"i3 on X11", {{"DISPLAY", ":0"}, {"I3SOCK", "/run/i3"}}, Kind::kX11, ""},
        {"sway", {{"WAYLAND_DISPLAY", "wayland-1"}, {"SWAYSOCK", "/run/sway"}}, Kind::kSway, ""},
        {"GNOME on Wayland",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
         Kind::kGnome,
         ""},
        {"GNOME in a list of desktops",
         {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}},
         Kind::kGnome,
         ""},
        {"GNOME on X11",
         {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
         Kind::kX11,
         ""},
        {"KDE Plasma on Wayland",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "KDE"}},
         Kind::kKWin,
         ""},
        {"KDE Plasma on X11",
         {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}, {"XDG_CURRENT_DESKTOP", "KDE"}},
         Kind::kX11,
         ""},
        {"another Wayland desktop",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "Hyprland"}},
         Kind::kUnsupportedWayland,
         "this Wayland desktop (Hyprland) yet; it works on X11 sessions, on sway, on GNOME and on "
         "KDE Plasma"},
        {"XWayland: both displays",
         {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         Kind::kUnsupportedWayland,
         "XWayland"},
        {"a Wayland session without its socket named",
         {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}},
         Kind::kUnsupportedWayland,
         ""},
        {"X11 asked for on Wayland",
         {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"KIVREL_BACKEND", "x11"}},
         Kind::kX11,
         ""},
        {"sway asked for", {{"KIVREL_BACKEND", "sway"}}, Kind::kSway, ""},
        {"GNOME asked for", {{"DISPLAY", ":0"}, {"KIVREL_BACKEND", "gnome"}}, Kind::kGnome, ""},
        {"KWin asked for", {{"DISPLAY", ":0"}, {"KIVREL_BACKEND", "kwin"}}, Kind::kKWin, ""},
        {"an unknown backend",
         {{"KIVREL_BACKEND", "mir"}},
         Kind::kUnknownOverride,
         "\"mir\"; it takes x11, sway, gnome or kwin"},
        {"an empty socket name", {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", ""}}, Kind::kX11, ""},
    };
    for (const Case& c : cases) {
        // Answers as getenv would, with null for an unset variable. The returned pointer leads
        // into c.env, which outlives the call.
        const SessionBackend b = SessionBackend::choose([&](const char* variable) -> const char* {
            auto it = c.env.find(variable);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(b.kind, c.kind) << c.name;
        // An empty string is found at position 0 of any text, so rows with "" pass here whatever
        // the message says.
        EXPECT_NE(b.message().find(c.said), std::string::npos) << c.name << ": " << b.message();
        // The desktops the agent works on need no message.
        EXPECT_EQ(b.message().empty(), c.kind == Kind::kX11 || c.kind == Kind::kSway ||
                                           c.kind == Kind::kGnome || c.kind == Kind::kKWin)
            << c.name;
    }
}

}  // namespace
}  // namespace kivrel
