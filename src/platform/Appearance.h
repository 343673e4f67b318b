#pragma once

#include "base/Color.h"

namespace kivrel {

/// The desktop's colours and its double-click time.
class Appearance {
public:
    virtual ~Appearance() = default;
    /// The background colour of selected text (the desktop's highlight colour).
    virtual Color selectedTextBackgroundColor() = 0;
    /// Seconds within which a second click (or tap) counts as double.
    virtual double doubleClickInterval() { return 0.4; }
};

}  // namespace kivrel
