/*
 * Reports button presses on the seat's pointer through one callback and ignores its other events.
 * A seat watch creates the pointer object when the seat gains the capability and destroys it when
 * that goes, so a pointer plugged in again gets a new object with the same listener.
 */
#include "wayland/WaylandPointer.h"

#include <wayland-client.h>

namespace kivrel {

namespace {

// The pointer's other events (it entered or left a surface, moved, scrolled, a frame
// ended): the overlay has nothing to do with them.
void entered(void*, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {}
// These stay as empty functions because libwayland aborts when an event arrives whose listener
// entry is null.
void left(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
void moved(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void scrolled(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void frameEnded(void*, wl_pointer*) {}
void scrollSource(void*, wl_pointer*, std::uint32_t) {}
void scrollStopped(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void scrollSteps(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void scrollSteps120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

}  // namespace

WaylandPointer::WaylandPointer(WaylandConnection& connection) : connection_(connection) {
    seatWatch_ = connection_.watchSeat(
        [this](const std::uint32_t& capabilities) { seatChanged(capabilities); });
}

WaylandPointer::~WaylandPointer() {
    // Goes first, so that no capability change reaches a half-destroyed object.
    connection_.unwatchSeat(seatWatch_);
    if (pointer_) wl_pointer_destroy(pointer_);
}

void WaylandPointer::seatChanged(std::uint32_t capabilities) {
    const bool has = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (has && !pointer_) {
        // The seat is bound at version 5: the events up to that version come.
        static const wl_pointer_listener kListener{
            &entered,     &left,          &moved,        &WaylandPointer::button,
            &scrolled,    &frameEnded,    &scrollSource, &scrollStopped,
            &scrollSteps, &scrollSteps120};
        pointer_ = wl_seat_get_pointer(connection_.seat());
        wl_pointer_add_listener(pointer_, &kListener, this);
    } else if (!has && pointer_) {
        wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
    }
}

void WaylandPointer::button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
                            std::uint32_t state) {
    auto& self = *static_cast<WaylandPointer*>(data);
    // Releases are dropped, and which button was pressed makes no difference.
    if (state != WL_POINTER_BUTTON_STATE_PRESSED || !self.pressed_) return;
    // Calls a copy, because the callback may itself call setPressed, which would otherwise destroy
    // the function while it runs.
    std::function<void()> pressed = self.pressed_;
    pressed();
}

}  // namespace kivrel
