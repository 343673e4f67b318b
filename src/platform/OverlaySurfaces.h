#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/Rect.h"

namespace kivrel {

/// An overlay the desktop shows above every window, fullscreen ones included, from
/// pictures the agent draws: one surface per output, covering it. While it shows, the
/// keyboard is the overlay's alone (the desktop's own chords still work). Where a
/// desktop has such surfaces (a Wayland compositor's layer shell), the agent's overlay
/// needs no window of its own.
class OverlaySurfaces {
public:
    /// One output: its frame in the window list's space (top-left origin) and how many
    /// pixels of its picture make one unit of that space.
    struct Output {
        Rect frame;
        double scale = 1;
    };
    /// A picture to draw an output's part of the overlay into: 32-bit premultiplied ARGB
    /// in native byte order (QImage's ARGB32_Premultiplied), `stride` bytes a row,
    /// `width` × `height` pixels (the output's frame times its scale). Valid until `show`.
    struct Canvas {
        std::uint8_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        int stride = 0;
    };

    virtual ~OverlaySurfaces() = default;

    /// The outputs now, in a fixed order until they change.
    virtual std::vector<Output> outputs() = 0;
    /// The picture of an output for the next `show`, its old content undefined; nothing
    /// when none can be had.
    virtual std::optional<Canvas> canvas(std::size_t output) = 0;
    /// Shows the pictures drawn since the last show; the outputs not drawn show nothing.
    /// The first show after `hide` takes the keyboard on `keyboardOutput`, and keeps it
    /// there until `hide`.
    virtual void show(std::size_t keyboardOutput) = 0;
    /// Nothing shows; the keyboard goes back to the window that had it.
    virtual void hide() = 0;
};

}  // namespace kivrel
