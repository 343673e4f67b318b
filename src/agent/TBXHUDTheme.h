#pragma once

#include <utility>

#include "base/Color.h"

namespace kivrel {

/// The colours of the HUD-style controls, all derived from one base colour that
/// follows the user's overlay colour. Every answer is computed anew from the current
/// base colour.
class TBXHUDTheme {
public:
    using Gradient = std::pair<Color, Color>;  // start colour first

    /// The system's selected-text background colour, until the owner sets its own.
    explicit TBXHUDTheme(const Color& baseColor) : baseColor_(baseColor) {}

    const Color& baseColor() const { return baseColor_; }
    void setBaseColor(const Color& c) { baseColor_ = c; }

    Gradient normalGradient() const;
    Gradient pushedGradient() const;
    Gradient highlightGradient() const { return pushedGradient(); }
    Color strokeColor() const;
    Color darkStrokeColor() const;
    Color normalSolidFill() const;

private:
    Color hsb(float saturationFactor, float brightness) const;
    Color baseColor_;
};

}  // namespace kivrel
