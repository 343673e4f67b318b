#pragma once

#include <string>

#include "base/Rect.h"

namespace kivrel {

/// Measures text as the panel draws it: white, in the system label font.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    /// The size of the text in one line at that point size; zero for the empty string.
    virtual Size measure(const std::string& text, float pointSize) = 0;
};

}  // namespace kivrel
