// A pointer for the headless sway of the tests, which has no input device of its own:
// while this runs, the seat has a pointer. It reads steps from its standard input, one a
// line, and answers "ok" to each once sway has handled it:
//   move X Y W H   the pointer to (X, Y) of a layout W by H logical pixels wide and high
//   press N        button N (evdev code: 272 is the left button) pressed
//   release N      and let go
// It ends at the end of its input.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    auto& g = *static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g.seat)
        g.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        g.manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void globalRemoved(void*, wl_registry*, std::uint32_t) {}

std::uint32_t now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::cerr << "no Wayland display\n";
        return 1;
    }
    Globals g;
    static const wl_registry_listener kListener{&global, &globalRemoved};
    wl_registry_add_listener(wl_display_get_registry(display), &kListener, &g);
    wl_display_roundtrip(display);
    if (!g.manager) {
        std::cerr << "the compositor has no virtual pointers\n";
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
    if (wl_display_roundtrip(display) < 0) return 1;
    std::cout << "ready" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream step(line);
        std::string what;
        step >> what;
        if (what == "move") {
            std::uint32_t x = 0, y = 0, w = 0, h = 0;
            step >> x >> y >> w >> h;
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), x, y, w, h);
        } else if (what == "press" || what == "release") {
            std::uint32_t button = 0;
            step >> button;
            zwlr_virtual_pointer_v1_button(pointer, now(), button,
                                           what == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                           : WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            std::cout << "unknown step: " << line << std::endl;
            continue;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) return 1;
        std::cout << "ok" << std::endl;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
