/*
 * Keeps the base colour's hue, scales its saturation and replaces its brightness and opacity with
 * fixed values, so a dark or translucent base still gives readable shades.
 */
#include "agent/TBXHUDTheme.h"

namespace kivrel {

Color TBXHUDTheme::hsb(float saturationFactor, float brightness) const {
    return Color::fromHSB(baseColor_.hue(), baseColor_.saturation() * saturationFactor, brightness,
                          1);
}

TBXHUDTheme::Gradient TBXHUDTheme::normalGradient() const {
    return {hsb(0.5f, 0.65f), hsb(1, 0.35f)};
}

TBXHUDTheme::Gradient TBXHUDTheme::pushedGradient() const {
    // The saturations of the normal gradient, with both ends 0.2 brighter.
    return {hsb(0.5f, 0.85f), hsb(1, 0.55f)};
}

Color TBXHUDTheme::strokeColor() const {
    return hsb(0.75f, 0.85f);
}

Color TBXHUDTheme::darkStrokeColor() const {
    return hsb(1, 0.35f);
}

// Ignores the base's saturation too.
Color TBXHUDTheme::normalSolidFill() const {
    return Color::fromHSB(baseColor_.hue(), 1, 1, 1);
}

}  // namespace kivrel
