#pragma once

#include <cstdint>
#include <functional>

#include "wayland/WaylandConnection.h"

struct wl_pointer;

namespace kivrel {

/// The seat's pointer on the agent's own Wayland connection: it hears a button pressed
/// over one of the overlay's surfaces while they take pointer input. Scrolling is no
/// press.
class WaylandPointer {
public:
    explicit WaylandPointer(WaylandConnection& connection);
    ~WaylandPointer();
    WaylandPointer(const WaylandPointer&) = delete;
    WaylandPointer& operator=(const WaylandPointer&) = delete;

    /// Called at each button pressed (none: nothing is called).
    void setPressed(std::function<void()> pressed) { pressed_ = std::move(pressed); }

private:
    void seatChanged(std::uint32_t capabilities);
    static void button(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time,
                       std::uint32_t button, std::uint32_t state);

    WaylandConnection& connection_;
    ObserverList<std::uint32_t>::Token seatWatch_ = 0;
    wl_pointer* pointer_ = nullptr;
    std::function<void()> pressed_;
};

}  // namespace kivrel
