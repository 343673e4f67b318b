/*
 * Opens the X connection, settles which extensions the server has, and then answers questions
 * about atoms and managers while feeding arriving events to the registered handlers. Construction
 * goes through `open`, so a caller gets either a fully initialised object or none. The window
 * manager's answer ties the parts together: it is kept by turn number and check window, and event
 * dispatch clears it when that window is destroyed, so `dispatchPending` has to run for a kept
 * answer to lapse.
 */
#include "x11/XcbConnection.h"

#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xtest.h>

#include <cstring>
// xkb.h names a struct field `explicit`, which is a C++ keyword; it is renamed for this include
// alone.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace kivrel {

std::unique_ptr<XcbConnection> XcbConnection::open(std::string& error) {
    std::unique_ptr<XcbConnection> c(new XcbConnection());
    // On failure the half-built object is destroyed here, so the destructor has to cope with
    // whatever stage `initialise` reached.
    if (!c->initialise(error)) return nullptr;
    return c;
}

bool XcbConnection::initialise(std::string& error) {
    connection_ = xcb_connect(nullptr, &screenNumber_);
    // xcb_connect reports failure through an error state on the object it returns, and that object
    // still has to be disconnected, which the destructor does.
    if (!connection_ || xcb_connection_has_error(connection_)) {
        const char* display = std::getenv("DISPLAY");
        error = display && *display ? std::string("cannot connect to the X display ") + display
                                    : "no X display: DISPLAY is not set";
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber_ && it.rem; ++i) xcb_screen_next(&it);
    screen_ = it.data;
    if (!screen_) {
        error = "the X display has no screen " + std::to_string(screenNumber_);
        return false;
    }

    xcb_intern_atom_cookie_t* atoms = xcb_ewmh_init_atoms(connection_, &ewmh_);
    ewmhReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, atoms, nullptr) != 0;

    // XKB wants a client to agree on a version, here 1.0, before it sends other XKB requests.
    XcbReply<xcb_xkb_use_extension_reply_t> xkb(xcb_xkb_use_extension_reply(
        connection_, xcb_xkb_use_extension(connection_, 1, 0), nullptr));
    const xcb_query_extension_reply_t* xkbExtension =
        xcb_get_extension_data(connection_, &xcb_xkb_id);
    if (!xkb || !xkb->supported || !xkbExtension || !xkbExtension->present) {
        error = "the X server lacks the XKB extension, which Kivrel needs for the keyboard";
        return false;
    }
    // The server assigns extension event codes at run time, so the base must be read from it.
    xkbEventBase_ = xkbExtension->first_event;

    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
    hasXtest_ = xtest && xtest->present;
    if (!hasXtest_) {
        error = "the X server lacks the XTEST extension, which Kivrel needs to send keys";
        return false;
    }
    // RandR and X Resource are optional: without them their flags stay false and opening still
    // succeeds, unlike XKB and XTEST above.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection_, &xcb_randr_id);
    hasRandr_ = randr && randr->present;
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection_, &xcb_res_id);
    if (res && res->present) {
        // Client ids (and with them the process of a local client) came with version 1.2.
        XcbReply<xcb_res_query_version_reply_t> version(xcb_res_query_version_reply(
            connection_, xcb_res_query_version(connection_, 1, 2), nullptr));
        hasClientPids_ = version && (version->server_major > 1 || version->server_minor >= 2);
    }
    return true;
}

XcbConnection::~XcbConnection() {
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    if (connection_) xcb_disconnect(connection_);
}

xcb_atom_t XcbConnection::atom(const char* name) {
    // An atom lives as long as the server: asked once.
    if (auto known = atoms_.find(name); known != atoms_.end()) return known->second;
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    // A failure is not stored, so the next call for this name asks the server again.
    if (!reply) return XCB_ATOM_NONE;
    atoms_[name] = reply->atom;
    return reply->atom;
}

bool XcbConnection::hasEwmhWindowManager() {
    if (!ewmhReady_) return false;
    const std::uint64_t now = turn();
    // While answers are kept, a window manager found stays until its check window goes
    // (it ends or is replaced): no question at every selection.
    if (ewmhTurn_ == now || (perTurn_ && ewmhCheckWindow_ != XCB_NONE)) return ewmhWindowManager_;
    // Noted before asking, so a "no" also holds for the rest of the turn: asked in turn 5, it is
    // repeated without a request until turn 6. While answers are not kept, `turn()` counts up at
    // each call and the number never matches.
    ewmhTurn_ = now;
    ewmhWindowManager_ = askForEwmhWindowManager();
    return ewmhWindowManager_;
}

bool XcbConnection::askForEwmhWindowManager() {
    xcb_window_t check = XCB_NONE;
    if (!xcb_ewmh_get_supporting_wm_check_reply(
            &ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, root()), &check, nullptr))
        return false;
    // The check window names itself too, so a stale property of a window manager that
    // has gone is not taken for a running one.
    xcb_window_t again = XCB_NONE;
    if (!xcb_ewmh_get_supporting_wm_check_reply(
            &ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, check), &again, nullptr) ||
        again != check)
        return false;
    if (perTurn_) {
        // Told when the check window is destroyed (see `dispatchPending`).
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // Sent unchecked: an error would arrive as an event with response type 0 and be logged by
        // `dispatchPending`.
        xcb_change_window_attributes(connection_, check, XCB_CW_EVENT_MASK, &mask);
        ewmhCheckWindow_ = check;
    }
    return true;
}

bool XcbConnection::hasCompositingManager() {
    // Each screen has its own selection, `_NET_WM_CM_S0` for screen 0. Only the atom is cached;
    // the owner is asked for at every call.
    std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber_);
    XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom(name.c_str())), nullptr));
    return owner && owner->owner != XCB_NONE;
}

void XcbConnection::setWindowClass(std::uint32_t window, const std::string& instance,
                                   const std::string& className) {
    // Answers kept this turn may hold the old class, so they are dropped.
    newTurn();
    // WM_CLASS is two strings, each ended by a zero byte: "ab" and "Cd" give 6 bytes. The length
    // is passed explicitly because of the zero in the middle.
    std::string value = instance;
    value += '\0';
    value += className;
    value += '\0';
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(value.size()), value.data());
    xcb_flush(connection_);
}

void XcbConnection::noteTimeOf(const xcb_generic_event_t* event) {
    // The top bit marks events sent by another client with SendEvent; masking it lets both kinds
    // match.
    switch (event->response_type & 0x7F) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            noteServerTime(reinterpret_cast<const xcb_key_press_event_t*>(event)->time);
            break;
        case XCB_PROPERTY_NOTIFY:
            noteServerTime(reinterpret_cast<const xcb_property_notify_event_t*>(event)->time);
            break;
        default:
            break;
    }
}

void XcbConnection::dispatchPending() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // Response type 0 is an error from an unchecked request; handlers don't get these.
        if (event->response_type == 0) {
            auto* e = reinterpret_cast<xcb_generic_error_t*>(event);
            log("       X error " + std::to_string(e->error_code) + " for request " +
                std::to_string(e->major_code));
        } else {
            if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY &&
                reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == ewmhCheckWindow_) {
                ewmhCheckWindow_ = XCB_NONE;  // the window manager is gone: ask again
                // Turns start at 1, so 0 matches none and the next question reaches the server
                // even within this turn. This happens before the handlers run, so they already see
                // the change.
                ewmhTurn_ = 0;
            }
            noteTimeOf(event);
            for (const EventHandler& handler : handlers_) handler(event);
        }
        // The event is freed once the handlers return, so a handler must copy what it wants to
        // keep.
        std::free(event);
    }
}

int XcbConnection::errorOf(xcb_void_cookie_t cookie) {
    // Blocks until the server has dealt with the request. The cookie must come from a `_checked`
    // request; otherwise the error goes to the event queue instead.
    xcb_generic_error_t* e = xcb_request_check(connection_, cookie);
    if (!e) return 0;
    int code = e->error_code;
    std::free(e);
    return code;
}

bool XcbConnection::check(xcb_void_cookie_t cookie, const char* what) {
    int code = errorOf(cookie);
    if (code == 0) return true;
    log("       " + std::string(what) + " failed with X error " + std::to_string(code));
    return false;
}

}  // namespace kivrel
