#pragma once

#include "base/Color.h"

namespace kivrel {

/// The desktop's colours.
class Appearance {
public:
    virtual ~Appearance() = default;
    /// The background colour of selected text (the desktop's highlight colour).
    virtual Color selectedTextBackgroundColor() = 0;
};

}  // namespace kivrel
