// A plain X11 client for the integration tests: one window with a title at a known
// place, telling the window manager its process, and writing every key press it
// receives to a log file.
//
//   kivrel-test-client TITLE X Y WIDTH HEIGHT LOGFILE [--modal-dialog]
//
// With --modal-dialog it also shows "TITLE dialog", a modal dialog of the window, half
// its size, in its middle.
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Waits for the server's reply on each call. The 0 asks the server to create the atom if it does
// not exist yet, and a failed request gives 0, the "none" atom. The reply is heap memory owned by
// the caller, hence the free.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    // Eight arguments are accepted only when the last is exactly the flag; any other extra word
    // ends in the usage message.
    const bool dialog = argc == 8 && std::strcmp(argv[7], "--modal-dialog") == 0;
    if (argc != 7 && !dialog) {
        std::fprintf(stderr,
                     "usage: kivrel-test-client TITLE X Y WIDTH HEIGHT LOGFILE [--modal-dialog]\n");
        return 2;
    }
    const std::string title = argv[1];
    const auto x = static_cast<int16_t>(std::atoi(argv[2])),
               y = static_cast<int16_t>(std::atoi(argv[3]));
    const auto w = static_cast<uint16_t>(std::atoi(argv[4])),
               h = static_cast<uint16_t>(std::atoi(argv[5]));
    // Append mode keeps lines from earlier runs. Exit status 2 covers bad usage or an unopenable
    // log, 3 a failed X connection.
    FILE* log = std::fopen(argv[6], "a");
    if (!log) return 2;
    // SIGTERM counts as a normal end, status 0. _Exit does not flush stdio, so the log must be
    // flushed after every line.
    std::signal(SIGTERM, [](int) { std::_Exit(0); });

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 3;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The display string picks the screen: ":0.1" gives screenNumber 1, so the iterator advances
    // once.
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    const auto show = [&](const std::string& name, int16_t wx, int16_t wy, uint16_t ww, uint16_t wh,
                          xcb_window_t parent) {
        xcb_window_t window = xcb_generate_id(c);
        // Values must follow the order of the mask bits: back pixel first, then event mask.
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS |
                                                            XCB_EVENT_MASK_KEY_RELEASE |
                                                            XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, wx, wy, ww, wh, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_icccm_set_wm_name(c, window, XCB_ATOM_STRING, 8, static_cast<uint32_t>(name.size()),
                              name.c_str());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_NAME"),
                            intern(c, "UTF8_STRING"), 8, static_cast<uint32_t>(name.size()),
                            name.c_str());
        const char wmClass[] = "kivrel-test-client\0TestClient";
        // WM_CLASS holds two null-terminated strings, instance then class. sizeof counts both
        // terminators, 30 bytes here, where strlen would stop after the instance.
        xcb_icccm_set_wm_class(c, window, sizeof wmClass, wmClass);
        const uint32_t pid = static_cast<uint32_t>(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        // Asked-for position and size, so the window manager places it there.
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_position(&hints, 1, wx, wy);
        xcb_icccm_size_hints_set_size(&hints, 1, ww, wh);
        xcb_icccm_set_wm_normal_hints(c, window, &hints);
        // The dialog properties are set before mapping, because a window manager reads the initial
        // type and state when the window is mapped.
        if (parent != XCB_NONE) {
            xcb_icccm_set_wm_transient_for(c, window, parent);
            const xcb_atom_t type = intern(c, "_NET_WM_WINDOW_TYPE_DIALOG");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_WINDOW_TYPE"),
                                XCB_ATOM_ATOM, 32, 1, &type);
            const xcb_atom_t modal = intern(c, "_NET_WM_STATE_MODAL");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_STATE"),
                                XCB_ATOM_ATOM, 32, 1, &modal);
        }
        xcb_map_window(c, window);
        return window;
    };
    const xcb_window_t main = show(title, x, y, w, h, XCB_NONE);
    // A 400x300 window at 100,50 gets a 200x150 dialog at 200,125.
    if (dialog)
        show(title + " dialog", static_cast<int16_t>(x + w / 4), static_cast<int16_t>(y + h / 4),
             static_cast<uint16_t>(w / 2), static_cast<uint16_t>(h / 2), main);
    // Waiting for events does not send buffered requests, so without this the last map request
    // could stay in the client.
    xcb_flush(c);

    // A null event means the connection broke, for example when the server shut down; the client
    // then exits with 0.
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        // The top bit marks events sent by another client; masking it off logs those presses too.
        // Releases and exposures are just freed.
        if ((e->response_type & 0x7F) == XCB_KEY_PRESS) {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(e);
            // detail is the hardware keycode, not a character or keysym.
            std::fprintf(log, "press %u\n", key->detail);
            std::fflush(log);
        }
        std::free(e);
    }
    return 0;
}
