#pragma once

#include "platform/TextMeasurer.h"

namespace kivrel {

/// A fixed-pitch font: each character is half the point size wide, a line is the point
/// size plus 4 high.
class SimTextMeasurer : public TextMeasurer {
public:
    Size measure(const std::string& text, float pointSize) override;
};

}  // namespace kivrel
