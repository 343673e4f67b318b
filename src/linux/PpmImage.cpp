/*
 * Decodes a binary pixmap held in memory into opaque 32-bit pixels. One offset runs through the
 * header numbers in file order and ends up at the first sample, and all size checks come before
 * the pixel buffer is allocated.
 */
#include "linux/PpmImage.h"

#include <cctype>
#include <charconv>

namespace kivrel {

namespace {

/// The next number of the header after white space and comments; -1 when there is none.
long headerNumber(std::string_view data, std::size_t& at) {
    for (;;) {
        while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
        if (at < data.size() && data[at] == '#') {
            while (at < data.size() && data[at] != '\n') ++at;
            continue;
        }
        break;
    }
    long value = -1;
    const auto [end, error] = std::from_chars(data.data() + at, data.data() + data.size(), value);
    // A number too large for long ends here as well, and the offset then stays where the number
    // began.
    if (error != std::errc()) return -1;
    at = static_cast<std::size_t>(end - data.data());
    return value;
}

}  // namespace

std::optional<ArgbImage> PpmImage::read(std::string_view data) {
    if (data.substr(0, 2) != "P6") return std::nullopt;
    std::size_t at = 2;
    const long width = headerNumber(data, at);
    const long height = headerNumber(data, at);
    const long maxValue = headerNumber(data, at);
    // One white-space character ends the header.
    if (width <= 0 || height <= 0 || maxValue != 255 || at >= data.size() || width > 1 << 15 ||
        height > 1 << 15)
        return std::nullopt;
    ++at;
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The offset was below the size before its last step, so the subtraction cannot wrap. Sides of
    // at most 32768 keep count * 3 at or below 3221225472.
    if (data.size() - at < count * 3) return std::nullopt;
    std::vector<std::uint32_t> pixels(count);
    const auto* rgb = reinterpret_cast<const unsigned char*>(data.data() + at);
    // Samples 0x12, 0x34, 0x56 become 0xFF123456. Bytes after the last pixel are ignored.
    for (std::size_t i = 0; i < count; ++i, rgb += 3)
        pixels[i] =
            0xFF000000u | (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    return ArgbImage(static_cast<int>(width), static_cast<int>(height), std::move(pixels));
}

}  // namespace kivrel
