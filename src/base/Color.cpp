/*
 * Converts colours between RGB components and hue, saturation and brightness, and prints them. The
 * getters share one model: brightness is the largest component, and the other two measure how far
 * the smallest lies below it.
 */
#include "base/Color.h"

#include <algorithm>
#include <cmath>

namespace kivrel {

Color Color::fromHSB(float hue, float saturation, float brightness, float alpha) {
    float h = hue - std::floor(hue);  // hue 1 is hue 0
    float c = brightness * saturation;
    // The hue circle has six sectors; c is the strongest component and x the middle one. Hue 0.25
    // gives sector 1.5 and x = c / 2, so case 1 yields red c / 2 and green c.
    float sector = h * 6;
    float x = c * (1 - std::fabs(std::fmod(sector, 2.0f) - 1));
    float m = brightness - c;
    float r = 0, g = 0, b = 0;
    // A tiny negative hue can round h up to 1 and the sector to 6; the remainder brings it back to
    // 0.
    switch (static_cast<int>(sector) % 6) {
        case 0:
            r = c;
            g = x;
            break;
        case 1:
            r = x;
            g = c;
            break;
        case 2:
            g = c;
            b = x;
            break;
        case 3:
            g = x;
            b = c;
            break;
        case 4:
            r = x;
            b = c;
            break;
        default:
            r = c;
            b = x;
            break;
    }
    return {r + m, g + m, b + m, alpha};
}

float Color::brightness() const {
    return std::max({red, green, blue});
}

float Color::saturation() const {
    float max = brightness();
    float min = std::min({red, green, blue});
    return max > 0 ? (max - min) / max : 0;
}

float Color::hue() const {
    float max = brightness();
    float min = std::min({red, green, blue});
    float delta = max - min;
    // Greys have no hue; leaving here also avoids dividing by zero.
    if (delta <= 0) return 0;
    float h;
    if (max == red)
        h = (green - blue) / delta;
    else if (max == green)
        h = 2 + (blue - red) / delta;
    else
        h = 4 + (red - green) / delta;
    h /= 6;
    // Red with more blue than green comes out negative: (1, 0, 0.5) gives -0.083, wrapped to
    // 0.917.
    return h < 0 ? h + 1 : h;
}

std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

}  // namespace kivrel
