#pragma once

#include <QBrush>
#include <QPalette>

#include "agent/TBXHUDTheme.h"

namespace kivrel {

/// The HUD theme as Qt styles its controls: a palette whose button gradients, strokes
/// and fills come from the theme's answers, for the HUD-style controls of the agent's
/// windows (the tutorial's, for one).
class HUDPalette {
public:
    static QPalette paletteFor(const TBXHUDTheme& theme);
    /// A vertical gradient over a control of that height, start colour at the top.
    static QBrush gradientBrush(const TBXHUDTheme::Gradient& gradient, qreal height);
};

}  // namespace kivrel
