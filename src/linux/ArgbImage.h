#pragma once

#include <cstdint>
#include <vector>

#include "platform/PlatformImage.h"

namespace kivrel {

/// An image as 32-bit ARGB pixels, row by row from the top (as X11 icons and window
/// contents come). `scale` pixels make one point of the screen it is drawn on (a window
/// cut from a picture of a scaled output: the output's scale).
class ArgbImage : public PlatformImage {
public:
    ArgbImage(int width, int height, std::vector<std::uint32_t> pixels, double scale = 1)
        : width_(width), height_(height), pixels_(std::move(pixels)), scale_(scale) {}
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    double scale() const { return scale_; }

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
    double scale_;
};

}  // namespace kivrel
