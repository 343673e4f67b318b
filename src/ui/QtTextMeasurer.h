#pragma once

#include "platform/TextMeasurer.h"

namespace kivrel {

/// Measures the panel's texts with Qt's font metrics, in the application font at the
/// size in points (one point is one logical pixel on screen, as the panel is laid out).
class QtTextMeasurer : public TextMeasurer {
public:
    Size measure(const std::string& text, float pointSize) override;
};

}  // namespace kivrel
