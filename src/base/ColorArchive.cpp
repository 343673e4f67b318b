/*
 * Packs a colour into a fixed run of bytes and reads it back. Both directions go through one pair
 * of float helpers and must keep the same field order, or stored colours change meaning.
 */
#include "base/ColorArchive.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace kivrel {

namespace {

constexpr unsigned char kMagic[4] = {'K', 'V', 'C', 'L'};
constexpr unsigned char kCalibratedRGB = 0;

void putFloat(Value::Data& out, float f) {
    auto bits = std::bit_cast<std::uint32_t>(f);
    // Shifting makes the byte order independent of the machine: 1.0, bits 0x3F800000, is written
    // 00 00 80 3F.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

float getFloat(const Value::Data& in, std::size_t at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= std::uint32_t{in[at + static_cast<std::size_t>(i)]} << (8 * i);
    return std::bit_cast<float>(bits);
}

}  // namespace

Value::Data ColorArchive::archive(const Color& color) {
    Value::Data out(std::begin(kMagic), std::end(kMagic));
    out.push_back(kVersion);
    out.push_back(kCalibratedRGB);
    for (float component : {color.red, color.green, color.blue, color.alpha})
        putFloat(out, component);
    return out;
}

std::optional<Color> ColorArchive::unarchive(const Value::Data& bytes) {
    // The size test comes first because the comparison and the fixed offsets below read up to byte
    // 21 unchecked.
    if (bytes.size() < kSize || std::memcmp(bytes.data(), kMagic, 4) != 0) return std::nullopt;
    if (bytes[4] < 1 || bytes[5] != kCalibratedRGB) return std::nullopt;
    Color c{getFloat(bytes, 6), getFloat(bytes, 10), getFloat(bytes, 14), getFloat(bytes, 18)};
    // NaN would pass both range comparisons, so finiteness is tested separately.
    for (float component : {c.red, c.green, c.blue, c.alpha})
        if (!std::isfinite(component) || component < 0 || component > 1) return std::nullopt;
    return c;
}

}  // namespace kivrel
