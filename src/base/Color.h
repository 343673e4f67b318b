#pragma once

#include <ostream>

namespace kivrel {

/// A colour as red, green, blue and alpha components from 0 to 1 (calibrated RGB).
struct Color {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;

    bool operator==(const Color&) const = default;

    /// A colour from hue, saturation, brightness and alpha, all from 0 to 1.
    static Color fromHSB(float hue, float saturation, float brightness, float alpha = 1);
    float hue() const;
    float saturation() const;
    float brightness() const;
};

std::ostream& operator<<(std::ostream& out, const Color& c);

}  // namespace kivrel
