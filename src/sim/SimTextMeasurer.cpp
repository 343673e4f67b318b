/*
 * Computes text sizes by plain arithmetic, so that layouts do not depend on installed fonts.
 */
#include "sim/SimTextMeasurer.h"

namespace kivrel {

Size SimTextMeasurer::measure(const std::string& text, float pointSize) {
    if (text.empty()) return {0, 0};
    std::size_t characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;  // count UTF-8 lead bytes only
    // Four characters at size 12 give 4 * 12 * 0.5 = 24 wide and 16 high.
    return {static_cast<float>(characters) * pointSize * 0.5f, pointSize + 4};
}

}  // namespace kivrel
