#pragma once

#include "platform/Appearance.h"

namespace kivrel {

/// A light blue highlight, as desktops commonly use.
class SimAppearance : public Appearance {
public:
    static constexpr Color kHighlight{0.70f, 0.84f, 1.0f, 1.0f};
    Color selectedTextBackgroundColor() override { return kHighlight; }
};

}  // namespace kivrel
