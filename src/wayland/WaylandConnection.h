#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ObserverList.h"
#include "base/Rect.h"

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct zwlr_layer_shell_v1;
struct wp_viewporter;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace kivrel {

/// One output as the compositor announces it: its place in the layout (logical pixels,
/// from xdg-output), its size in device pixels (the current mode, turned by the
/// transform) and its integer scale.
struct WaylandOutput {
    std::uint32_t global = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::string name;
    Rect logical;
    int modeWidth = 0;
    int modeHeight = 0;
    std::int32_t transform = 0;
    std::int32_t integerScale = 1;

    /// Device pixels per logical pixel: the mode's width over the layout's (1.5 for a
    /// fractional scale), else the integer scale.
    double scale() const;
    /// Whether its place in the layout is known.
    bool placed() const { return logical.width > 0 && logical.height > 0; }
};

/// The agent's own connection to the Wayland compositor, beside Qt's: the globals the
/// overlay's layer surfaces need (compositor, shared memory, layer shell, viewporter,
/// xdg-output, the seat) and the outputs. Its events are read from the agent's event
/// loop (`fd`, `dispatch`, `flush`), never by blocking, except for the round trips that
/// the opening and a first configure take.
class WaylandConnection {
public:
    using Log = std::function<void(const std::string&)>;

    /// Connects to $WAYLAND_DISPLAY; nothing, with the reason, when it cannot.
    static std::unique_ptr<WaylandConnection> open(std::string& error, Log log = {});
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    std::uint32_t compositorVersion() const { return compositorVersion_; }
    wl_shm* shm() const { return shm_; }
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    wp_viewporter* viewporter() const { return viewporter_; }
    wl_seat* seat() const { return seat_; }
    const std::vector<std::unique_ptr<WaylandOutput>>& outputs() const { return outputs_; }

    /// Told when an output comes, changes or goes (after the compositor's events).
    void setOutputsChanged(std::function<void()> changed) { changed_ = std::move(changed); }
    /// Told after each batch of events `dispatch` handled.
    void setDispatched(std::function<void()> dispatched) { dispatched_ = std::move(dispatched); }

    /// What the seat has (`WL_SEAT_CAPABILITY_*`): told at once when it is known, and again
    /// each time the compositor says it changed, until `unwatchSeat`. The seat says it as
    /// soon as it is bound, while the connection opens: its listener is the connection's,
    /// so that no one who starts watching later misses it.
    using SeatWatch = std::function<void(const std::uint32_t& capabilities)>;
    ObserverList<std::uint32_t>::Token watchSeat(SeatWatch watch);
    void unwatchSeat(ObserverList<std::uint32_t>::Token token) { seatWatches_.remove(token); }

    int fd() const;
    /// Reads what arrived without waiting and handles it; false once the connection broke.
    bool dispatch();
    /// Sends what was queued.
    void flush();
    /// Waits until the compositor has handled every request sent so far, handing out
    /// meanwhile only the events of the surfaces' queue (their configures): no key
    /// reaches the agent while it draws.
    bool roundtrip();
    /// The queue of the overlay's surfaces, apart from the keyboard's events.
    wl_event_queue* surfaceQueue() const { return surfaceQueue_; }
    bool lost() const { return lost_; }
    void log(const std::string& line) const {
        if (log_) log_(line);
    }

private:
    WaylandConnection(wl_display* display, Log log);
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, std::uint32_t name);
    static void seatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
    void addOutput(std::uint32_t name, std::uint32_t version);
    void describeOutput(WaylandOutput& output);
    void outputsChanged() const {
        if (changed_) changed_();
    }
    bool failed(const char* what);

    wl_display* display_ = nullptr;
    wl_event_queue* surfaceQueue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    std::uint32_t compositorVersion_ = 0;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::optional<std::uint32_t> seatCapabilities_;
    ObserverList<std::uint32_t> seatWatches_;
    std::vector<std::unique_ptr<WaylandOutput>> outputs_;
    std::function<void()> changed_;
    std::function<void()> dispatched_;
    Log log_;
    bool lost_ = false;
};

}  // namespace kivrel
