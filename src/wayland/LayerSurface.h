#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "wayland/ShmBuffer.h"
#include "wayland/WaylandConnection.h"

struct wl_surface;
struct zwlr_layer_surface_v1;
struct wp_viewport;

namespace kivrel {

/// The overlay's surface on one output: a layer surface in the overlay layer (above
/// every window, fullscreen ones and bars included), anchored to the four edges with an
/// exclusive zone of -1 (it covers the whole output, claims no room and is moved by no
/// one's zone), taking no pointer input (clicks pass through) unless told to take clicks.
/// It shows pictures drawn
/// at the output's own scale: with a viewporter a picture of the output's device pixels
/// is shown at the output's logical size (exact at a fractional scale), else one at the
/// integer scale.
class LayerSurface {
public:
    LayerSurface(WaylandConnection& connection, const WaylandOutput& output);
    ~LayerSurface();
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;

    const WaylandOutput& output() const { return output_; }
    /// The compositor said its size (it answers the first commit).
    bool configured() const { return width_ > 0 && height_ > 0; }
    /// The compositor took it away (its output went): it is to be made anew.
    bool closed() const { return closed_; }
    bool mapped() const { return mapped_; }
    /// Pixels of its pictures per logical pixel.
    double scale() const;

    /// A picture free to draw into, at the configured size times the scale; nothing
    /// before the first configure.
    ShmBuffer* freeBuffer();
    /// Shows the picture, with the keyboard or without.
    void show(ShmBuffer& buffer, bool keyboard);
    /// Shows nothing, mapped (to hold the keyboard or take clicks); a surface that shows
    /// nothing already is left as it is, so that no picture is drawn or sent again.
    void showEmpty(bool keyboard);
    /// Takes the keyboard or lets it go, the picture as it is.
    void holdKeyboard(bool keyboard);
    /// Whether the pointer's clicks on it reach the agent rather than the windows below;
    /// from its next picture on, or at once when it shows.
    void takeClicks(bool takes);

private:
    /// Asks for the keyboard or none at the next commit.
    void askKeyboard(bool keyboard);

    void commitWithoutBuffer();
    /// Sets the input region that `takeClicks` asked for, if it changed.
    void applyClicks();

    WaylandConnection& connection_;
    const WaylandOutput& output_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    bool keyboard_ = false;
    bool clicks_ = false;
    bool clicksSet_ = false;
    bool mapped_ = false;
    bool empty_ = false;  // mapped with a picture of nothing
    bool closed_ = false;
};

}  // namespace kivrel
