/*
 * Turns two kinds of X events, the screen saver starting and a raw mouse button press, into calls
 * of one handler. The constructor looks up both extensions and registers handle() once for the
 * connection's lifetime; watch() and stopWatching() then set or clear handler_ and switch the
 * server's selection through select(). An extension that is absent leaves its number at 0, and its
 * half is skipped throughout.
 */
#include "x11/X11SessionInterruptions.h"

#include <xcb/screensaver.h>
#include <xcb/xinput.h>

namespace kivrel {

namespace {

/// The wheel and the horizontal scroll come as buttons 4 to 7.
bool scrolls(std::uint32_t button) {
    return button >= 4 && button <= 7;
}

}  // namespace

X11SessionInterruptions::X11SessionInterruptions(XcbConnection& connection) : x_(connection) {
    const xcb_query_extension_reply_t* saver =
        xcb_get_extension_data(x_.get(), &xcb_screensaver_id);
    if (saver && saver->present) screenSaverEvent_ = saver->first_event;
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(x_.get(), &xcb_input_id);
    if (xinput && xinput->present) xinputOpcode_ = xinput->major_opcode;
    x_.addEventHandler([this](const xcb_generic_event_t* e) { handle(e); });
}

void X11SessionInterruptions::watch(Handler handler) {
    // A second watch() only replaces the handler, as the events are already selected.
    const bool was = handler_ != nullptr;
    handler_ = std::move(handler);
    if (!was) select(true);
}

void X11SessionInterruptions::stopWatching() {
    if (!handler_) return;
    handler_ = nullptr;
    select(false);
}

// An empty mask takes the selection back.
void X11SessionInterruptions::select(bool watching) {
    if (screenSaverEvent_ != 0)
        x_.check(xcb_screensaver_select_input_checked(
                     x_.get(), x_.root(), watching ? XCB_SCREENSAVER_EVENT_NOTIFY_MASK : 0),
                 "listening to the screen saver");
    if (xinputOpcode_ != 0) {
        // For every device: the keyboard's raw key events are selected for the master
        // devices, a selection of its own that this one leaves alone.
        struct {
            // The mask words must follow the head directly in memory; the head's 1 counts them.
            xcb_input_event_mask_t head;
            std::uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL, 1},
               watching ? std::uint32_t{XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS} : 0u};
        x_.check(xcb_input_xi_select_events_checked(x_.get(), x_.root(), 1, &mask.head),
                 "listening to mouse buttons");
    }
}

void X11SessionInterruptions::handle(const xcb_generic_event_t* event) {
    if (!handler_) return;
    const std::uint8_t type = event->response_type & 0x7F;
    if (screenSaverEvent_ != 0 && type == screenSaverEvent_ + XCB_SCREENSAVER_NOTIFY) {
        const auto* notice = reinterpret_cast<const xcb_screensaver_notify_event_t*>(event);
        if (notice->state == XCB_SCREENSAVER_STATE_ON) {
            // Called through a copy, so that a handler which calls stopWatching() or watch() does
            // not destroy itself while running.
            Handler handler = handler_;
            handler(Kind::kScreenSaver);
        }
        return;
    }
    // X Input 2 events share the generic event type, so the extension's major opcode and
    // event_type tell them apart.
    if (xinputOpcode_ == 0 || type != XCB_GE_GENERIC) return;
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (generic->extension != xinputOpcode_ || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
        return;
    const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
    // For raw button events, detail is the button number: 1 is reported, 5 is not.
    if (scrolls(raw->detail)) return;
    Handler handler = handler_;
    handler(Kind::kPointerButton);
}

}  // namespace kivrel
