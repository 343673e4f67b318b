#pragma once

#include <vector>

#include "base/Rect.h"

namespace kivrel {

/// The screens of the desktop.
class Screens {
public:
    virtual ~Screens() = default;

    /// The height of the main screen's frame: what turns the window list's top-left
    /// origin into Kivrel's bottom-left origin.
    virtual float mainScreenHeight() = 0;

    /// Every screen's frame in Kivrel's screen space, main screen first.
    virtual std::vector<Rect> screenFrames() = 0;
};

}  // namespace kivrel
