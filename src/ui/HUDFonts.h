#pragma once

#include <QFont>

namespace kivrel {

/// The panel's label font at a size, the same for measuring and drawing.
class HUDFonts {
public:
    static QFont font(float pointSize) {
        QFont f;
        f.setPixelSize(static_cast<int>(pointSize));
        return f;
    }
};

}  // namespace kivrel
