#pragma once

#include <optional>

#include "base/Color.h"
#include "base/Value.h"

namespace kivrel {

/// The overlay colour as the settings store it: data holding a small archive of ours.
///
///     offset  size  content
///     0       4     "KVCL"
///     4       1     format version, 1
///     5       1     colour space, 0 = calibrated RGB
///     6       16    red, green, blue, alpha: IEEE 754 32-bit floats, little-endian
///
/// Readers accept later versions of the same layout and ignore bytes past offset 22.
class ColorArchive {
public:
    static Value::Data archive(const Color& color);
    /// The colour, or nothing when the bytes are not such an archive or the components
    /// lie outside 0 to 1.
    static std::optional<Color> unarchive(const Value::Data& bytes);

    static constexpr unsigned char kVersion = 1;
    static constexpr std::size_t kSize = 22;
};

}  // namespace kivrel
