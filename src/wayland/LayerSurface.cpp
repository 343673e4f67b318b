/*
 * Keeps one output's overlay surface in step with the compositor. Requests only set pending state;
 * a commit applies them together. The constructor commits without a picture, the configure event
 * that answers it fills in the size, and only then does freeBuffer() hand out something to draw
 * into and show(). showEmpty() goes through show() with a cleared picture. The keyboard and click
 * settings last sent are remembered, so that an unchanged one costs no request.
 */
#include "wayland/LayerSurface.h"

#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace kivrel {

namespace {

// Anchoring to opposite edges is what allows the size of 0 by 0 asked for below: the compositor
// then chooses both dimensions.
constexpr std::uint32_t kAllEdges =
    ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;

}  // namespace

LayerSurface::LayerSurface(WaylandConnection& connection, const WaylandOutput& output)
    : connection_(connection), output_(output) {
    surface_ = wl_compositor_create_surface(connection.compositor());
    // No pointer input: clicks and the pointer's moves reach the windows below.
    wl_region* none = wl_compositor_create_region(connection.compositor());
    // The compositor copies the region, so it can be destroyed at once. clicksSet_ starts out
    // false to match this empty region.
    wl_surface_set_input_region(surface_, none);
    wl_region_destroy(none);
    if (connection.viewporter())
        viewport_ = wp_viewporter_get_viewport(connection.viewporter(), surface_);
    layer_ =
        zwlr_layer_shell_v1_get_layer_surface(connection.layerShell(), surface_, output.output,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "kivrel-overlay");
    // Static because libwayland keeps the pointer to the listener, not a copy of it.
    static const zwlr_layer_surface_v1_listener kListener{
        [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
           std::uint32_t height) {
            auto& self = *static_cast<LayerSurface*>(data);
            self.width_ = width;
            self.height_ = height;
            zwlr_layer_surface_v1_ack_configure(layer, serial);
        },
        [](void* data, zwlr_layer_surface_v1*) {
            // Only noted here; LayerShellOverlay::surfaceOn replaces a closed surface the next
            // time it is asked for.
            static_cast<LayerSurface*>(data)->closed_ = true;
        }};
    zwlr_layer_surface_v1_add_listener(layer_, &kListener, this);
    // Its configures come on the surfaces' own queue, so that waiting for one hands out
    // no key.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(layer_), connection.surfaceQueue());
    // Comes last, because this commit brings on the first configure, which must find the listener
    // and the queue in place.
    commitWithoutBuffer();
}

LayerSurface::~LayerSurface() {
    // Pictures, viewport and layer role go before the wl_surface they belong to.
    buffers_.clear();
    if (viewport_) wp_viewport_destroy(viewport_);
    zwlr_layer_surface_v1_destroy(layer_);
    wl_surface_destroy(surface_);
}

void LayerSurface::commitWithoutBuffer() {
    // The compositor answers the first commit of a layer surface with the size it gives it.
    zwlr_layer_surface_v1_set_anchor(layer_, kAllEdges);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    keyboard_ = false;
    wl_surface_commit(surface_);
}

// Without a viewport only a whole-number buffer scale can be told to the compositor.
double LayerSurface::scale() const {
    return viewport_ ? output_.scale() : output_.integerScale;
}

ShmBuffer* LayerSurface::freeBuffer() {
    if (!configured()) return nullptr;
    // Rounded, not cut off: a mode 2560 wide laid out at 1707 has a scale of about 1.4997, and
    // 1707 times that must come back to 2560.
    const int width = static_cast<int>(std::lround(width_ * scale()));
    const int height = static_cast<int>(std::lround(height_ * scale()));
    // Pictures of another size (the output changed) are no use any more.
    std::erase_if(buffers_, [&](const auto& b) {
        // A busy picture of the wrong size stays, since the compositor may still read it; a later
        // call drops it once it is released.
        return !b->busy() && (b->width() != width || b->height() != height);
    });
    // A free picture that survived the step above has the right height too. A new one is made only
    // when every fitting one is busy.
    for (auto& b : buffers_)
        if (!b->busy() && b->width() == width) return b.get();
    std::unique_ptr<ShmBuffer> made = ShmBuffer::create(connection_.shm(), width, height);
    if (!made) {
        connection_.log("    Wayland: no memory for the overlay's picture");
        return nullptr;
    }
    buffers_.push_back(std::move(made));
    return buffers_.back().get();
}

void LayerSurface::askKeyboard(bool keyboard) {
    if (keyboard == keyboard_) return;
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, keyboard ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                         : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    keyboard_ = keyboard;
}

void LayerSurface::holdKeyboard(bool keyboard) {
    // While unmapped nothing is sent or remembered, as the next show() brings its own keyboard
    // setting.
    if (!mapped_ || keyboard == keyboard_) return;
    askKeyboard(keyboard);
    wl_surface_commit(surface_);
}

void LayerSurface::show(ShmBuffer& buffer, bool keyboard) {
    askKeyboard(keyboard);
    if (viewport_)
        wp_viewport_set_destination(viewport_, static_cast<std::int32_t>(width_),
                                    static_cast<std::int32_t>(height_));
    else
        wl_surface_set_buffer_scale(surface_, output_.integerScale);
    applyClicks();
    wl_surface_attach(surface_, buffer.buffer(), 0, 0);
    // Damage in picture pixels exists from wl_surface version 4; the older request counts in
    // logical pixels.
    if (connection_.compositorVersion() >= 4)
        wl_surface_damage_buffer(surface_, 0, 0, buffer.width(), buffer.height());
    else
        wl_surface_damage(surface_, 0, 0, static_cast<std::int32_t>(width_),
                          static_cast<std::int32_t>(height_));
    wl_surface_commit(surface_);
    buffer.attached();
    mapped_ = true;
    empty_ = false;
}

void LayerSurface::showEmpty(bool keyboard) {
    if (mapped_ && empty_) {
        holdKeyboard(keyboard);
        return;
    }
    // A surface made a moment ago waits for the compositor's configure.
    if (!configured()) connection_.roundtrip();
    ShmBuffer* buffer = freeBuffer();
    if (!buffer) return;
    // A reused picture still holds its old drawing. All zeros is fully transparent in
    // premultiplied ARGB.
    std::memset(buffer->pixels(), 0, static_cast<std::size_t>(buffer->stride()) * buffer->height());
    show(*buffer, keyboard);
    // Set after show(), which clears it.
    empty_ = true;
}

void LayerSurface::takeClicks(bool takes) {
    clicks_ = takes;
    // While unmapped the wish just waits in clicks_; show() applies it with its own commit.
    if (!mapped_ || clicks_ == clicksSet_) return;
    applyClicks();
    wl_surface_commit(surface_);
}

void LayerSurface::applyClicks() {
    if (clicks_ == clicksSet_) return;
    // No region at all is the whole surface; an empty one lets every click through.
    wl_region* region = clicks_ ? nullptr : wl_compositor_create_region(connection_.compositor());
    wl_surface_set_input_region(surface_, region);
    if (region) wl_region_destroy(region);
    clicksSet_ = clicks_;
}

}  // namespace kivrel
