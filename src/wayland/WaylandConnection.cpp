/*
 * Connects to the Wayland compositor, binds the globals the overlay uses and keeps the list of
 * outputs current. Events are split over two queues: the default one carries the registry, outputs
 * and seat, the other the layer surfaces' configures. dispatch() drains both without blocking,
 * whereas roundtrip() waits on the surfaces' queue alone. The first error marks the connection
 * lost, after which dispatch(), flush() and roundtrip() do nothing.
 */
#include "wayland/WaylandConnection.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace kivrel {

namespace {

// The listeners' data is the WaylandOutput itself. Its address holds while outputs_ grows, because
// the vector stores unique pointers.
WaylandOutput& outputOf(void* data) {
    return *static_cast<WaylandOutput*>(data);
}

// wl_output: the current mode, the transform and the integer scale. The connection is
// told of a change through the xdg-output or wl_output "done" events.
void outputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, const char*, const char*, std::int32_t transform) {
    outputOf(data).transform = transform;
}
void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                std::int32_t height, std::int32_t) {
    // A compositor may also list modes that are not in use.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    outputOf(data).modeWidth = width;
    outputOf(data).modeHeight = height;
}
void outputScale(void* data, wl_output*, std::int32_t factor) {
    // Kept at 1 or more, since pictures are sized by multiplying with it.
    outputOf(data).integerScale = factor > 0 ? factor : 1;
}
// Events of no interest still need a handler: libwayland aborts on an event whose listener entry
// is null.
void outputIgnored(void*, wl_output*) {}
void outputText(void*, wl_output*, const char*) {}

// xdg-output: the output's place and size in the layout, and its name.
void xdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    outputOf(data).logical.x = static_cast<float>(x);
    outputOf(data).logical.y = static_cast<float>(y);
}
void xdgSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    outputOf(data).logical.width = static_cast<float>(width);
    outputOf(data).logical.height = static_cast<float>(height);
}
void xdgName(void* data, zxdg_output_v1*, const char* name) {
    outputOf(data).name = name ? name : "";
}
void xdgIgnored(void*, zxdg_output_v1*) {}
void xdgDescription(void*, zxdg_output_v1*, const char*) {}

}  // namespace

// Device pixels per logical pixel, taken from the widths. Odd transforms are the quarter turns: a
// 3840 by 2160 mode with transform 1, laid out 1440 wide, gives 2160 / 1440 = 1.5. Until mode and
// layout are both known, the integer scale stands in.
double WaylandOutput::scale() const {
    // A turned output's mode is wide where its layout is tall.
    const int width = (transform % 2) ? modeHeight : modeWidth;
    if (width > 0 && logical.width > 0) return width / static_cast<double>(logical.width);
    return integerScale;
}

std::unique_ptr<WaylandConnection> WaylandConnection::open(std::string& error, Log log) {
    // A null name lets libwayland choose the display from the environment.
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        error = std::string("no Wayland display to connect to: ") + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display, std::move(log)));
    // The globals, then what each output says of itself.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        // Returning drops the connection, whose destructor frees what was bound so far and
        // disconnects.
        error = "the Wayland compositor did not answer";
        return nullptr;
    }
    return connection;
}

WaylandConnection::WaylandConnection(wl_display* display, Log log)
    : display_(display), surfaceQueue_(wl_display_create_queue(display)), log_(std::move(log)) {
    static const wl_registry_listener kListener{&WaylandConnection::global,
                                                &WaylandConnection::globalRemove};
    // Nothing is bound yet at this point; the announcements reach global() during the first round
    // trip in open().
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kListener, this);
}

WaylandConnection::~WaylandConnection() {
    for (auto& o : outputs_) {
        // The xdg-output goes before the wl_output it describes.
        if (o->xdgOutput) zxdg_output_v1_destroy(o->xdgOutput);
        wl_output_destroy(o->output);
    }
    if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
    if (viewporter_) wp_viewporter_destroy(viewporter_);
    if (layerShell_) zwlr_layer_shell_v1_destroy(layerShell_);
    if (seat_) wl_seat_destroy(seat_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    wl_registry_destroy(registry_);
    // The layer surfaces on this queue must be gone by now; LayerShellOverlay's destructor drops
    // them before it lets go of the connection.
    wl_event_queue_destroy(surfaceQueue_);
    wl_display_disconnect(display_);
}

void WaylandConnection::global(void* data, wl_registry* registry, std::uint32_t name,
                               const char* interface, std::uint32_t version) {
    auto& self = *static_cast<WaylandConnection*>(data);
    // Binds the lower of the version offered and the highest one used here, as asking for more
    // than is offered is a protocol error. A compositor offering version 6 is bound at 4.
    auto bind = [&](const wl_interface* i, std::uint32_t most) {
        return wl_registry_bind(registry, name, i, std::min(version, most));
    };
    const std::string_view what(interface);
    if (what == wl_compositor_interface.name) {
        self.compositorVersion_ = std::min(version, 4u);
        self.compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (what == wl_shm_interface.name) {
        self.shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (what == zwlr_layer_shell_v1_interface.name) {
        self.layerShell_ =
            static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
    } else if (what == wp_viewporter_interface.name) {
        self.viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (what == zxdg_output_manager_v1_interface.name) {
        self.xdgOutputs_ =
            static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
        // Globals come in no fixed order: outputs announced before this manager get their
        // xdg-output now, later ones in addOutput().
        for (auto& o : self.outputs_) self.describeOutput(*o);
    } else if (what == wl_seat_interface.name && !self.seat_) {
        // The first seat announced is the one used; further ones are passed over.
        self.seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        static const wl_seat_listener kSeatListener{&WaylandConnection::seatCapabilities,
                                                    [](void*, wl_seat*, const char*) {}};
        wl_seat_add_listener(self.seat_, &kSeatListener, &self);
    } else if (what == wl_output_interface.name) {
        self.addOutput(name, version);
    }
}

void WaylandConnection::seatCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    auto& self = *static_cast<WaylandConnection*>(data);
    self.seatCapabilities_ = capabilities;
    self.seatWatches_.notify(capabilities);
}

ObserverList<std::uint32_t>::Token WaylandConnection::watchSeat(SeatWatch watch) {
    const auto token = seatWatches_.add([](const std::uint32_t&) { return true; }, watch);
    // The capabilities may have arrived before anyone watched, so a late watcher is told the
    // current ones at once.
    if (seatCapabilities_) watch(*seatCapabilities_);
    return token;
}

void WaylandConnection::addOutput(std::uint32_t name, std::uint32_t version) {
    static const wl_output_listener kListener{&outputGeometry, &outputMode, &outputIgnored,
                                              &outputScale,    &outputText, &outputText};
    auto output = std::make_unique<WaylandOutput>();
    // The registry's number for this global, by which globalRemove() finds the output again.
    output->global = name;
    output->output = static_cast<wl_output*>(
        wl_registry_bind(registry_, name, &wl_output_interface, std::min(version, 3u)));
    wl_output_add_listener(output->output, &kListener, output.get());
    describeOutput(*output);
    outputs_.push_back(std::move(output));
}

void WaylandConnection::describeOutput(WaylandOutput& output) {
    // Reached from both global() and addOutput(), so an output that already has its xdg-output is
    // left alone.
    if (!xdgOutputs_ || output.xdgOutput) return;
    static const zxdg_output_v1_listener kListener{&xdgPosition, &xdgSize, &xdgIgnored, &xdgName,
                                                   &xdgDescription};
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kListener, &output);
}

void WaylandConnection::globalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto& self = *static_cast<WaylandConnection*>(data);
    auto gone = std::find_if(self.outputs_.begin(), self.outputs_.end(),
                             [name](const auto& o) { return o->global == name; });
    // Removals of other kinds of global arrive here too and are ignored.
    if (gone == self.outputs_.end()) return;
    // Whoever drew on it lets go of it first.
    std::unique_ptr<WaylandOutput> output = std::move(*gone);
    // Out of the list but still alive while outputsChanged() runs: LayerShellOverlay finds the
    // surfaces to drop by comparing their output with the list, and those surfaces hold references
    // to it.
    self.outputs_.erase(gone);
    self.outputsChanged();
    if (output->xdgOutput) zxdg_output_v1_destroy(output->xdgOutput);
    wl_output_destroy(output->output);
}

int WaylandConnection::fd() const {
    return wl_display_get_fd(display_);
}

bool WaylandConnection::failed(const char* what) {
    // Only the first failure is logged. The result is false so that callers can return it
    // directly.
    if (!lost_) log(std::string("    Wayland: ") + what + ": " + std::strerror(errno));
    lost_ = true;
    return false;
}

bool WaylandConnection::dispatch() {
    if (lost_) return false;
    const std::size_t outputsBefore = outputs_.size();
    // Preparing to read fails while the default queue still holds events, so these are handed out
    // first.
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0) return failed("handling events failed");
    wl_display_flush(display_);
    // Called whenever one of the agent's descriptors is readable: read only if this one is.
    pollfd p{fd(), POLLIN, 0};
    // A timeout of zero only asks whether there is something to read and never waits.
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        if (wl_display_read_events(display_) < 0) return failed("reading events failed");
    } else {
        // A prepared read must be either carried out or cancelled, or other readers of the display
        // would wait on it.
        wl_display_cancel_read(display_);
    }
    // Reading only sorts events into their queues; the handlers run here, the default queue's
    // first.
    if (wl_display_dispatch_pending(display_) < 0 ||
        wl_display_dispatch_queue_pending(display_, surfaceQueue_) < 0)
        return failed("handling events failed");
    // An added output is noticed by the changed count; globalRemove() tells of a removal by
    // itself, while the output still exists.
    if (outputs_.size() != outputsBefore) outputsChanged();
    // Called after both queues are drained, so the callback sees the state after every event of
    // this pass.
    if (dispatched_) dispatched_();
    return true;
}

void WaylandConnection::flush() {
    // EAGAIN means the socket is full: the requests stay buffered for a later flush, and the
    // connection is not lost.
    if (!lost_ && wl_display_flush(display_) < 0 && errno != EAGAIN) failed("sending failed");
}

bool WaylandConnection::roundtrip() {
    if (lost_) return false;
    // Events read meanwhile for the default queue stay there until dispatch(), so no output comes
    // or goes under a caller in the middle of drawing.
    if (wl_display_roundtrip_queue(display_, surfaceQueue_) < 0)
        return failed("the compositor did not answer");
    return true;
}

}  // namespace kivrel
