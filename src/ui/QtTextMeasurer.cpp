/*
 * Sizes a text from its advance width and the font's line height, which is the same whatever the
 * letters.
 */
#include "ui/QtTextMeasurer.h"

#include <QFontMetricsF>

#include "ui/HUDFonts.h"

namespace kivrel {

Size QtTextMeasurer::measure(const std::string& text, float pointSize) {
    // Without this, an empty text would still be given a full line's height.
    if (text.empty()) return {0, 0};
    QFontMetricsF metrics(HUDFonts::font(pointSize));
    return {static_cast<float>(metrics.horizontalAdvance(QString::fromStdString(text))),
            static_cast<float>(metrics.height())};
}

}  // namespace kivrel
