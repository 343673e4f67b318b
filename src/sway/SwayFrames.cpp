/*
 * Turns messages into bytes and a stream of bytes back into messages. `append` gathers bytes in
 * `buffer_`, and `take` removes one whole message at a time from its front, mending its UTF-8
 * before the JSON parser sees it. A framing error sets `problem_`, and from then on `take` gives
 * nothing until `clear`.
 */
#include "sway/SwayFrames.h"

#include <cstring>

namespace kivrel {

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicLength = 6;
// The magic, then two 4-byte numbers: 6 + 8 = 14 bytes.
constexpr std::size_t kHeaderLength = kMagicLength + 8;
/// Larger payloads are no message of sway's: the stream is out of step.
constexpr std::uint32_t kLargestPayload = 64u << 20;
constexpr char kReplacement[] = "\xEF\xBF\xBD";

/// The length of the UTF-8 sequence that starts at `at`, or 0 when none does (a stray
/// continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t sequenceAt(std::string_view s, std::size_t at) {
    // Made unsigned because `char` may be signed, and 0xC2 would then compare as negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    // 0xC0 and 0xC1 are left out: they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte alone tells the bad forms: after 0xE0 anything below 0xA0 is overlong,
        // after 0xED anything above 0x9F is a surrogate. 0xF0 and 0xF4 are narrowed below in the
        // same way.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the bytes after the lead are read, or a sequence cut short would be read
    // past the end.
    if (at + length > s.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

std::string SwayFrames::frame(std::uint32_t type, std::string_view payload) {
    std::string bytes(kMagic, kMagicLength);
    const auto length = static_cast<std::uint32_t>(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes.append(reinterpret_cast<const char*>(&type), 4);
    bytes.append(payload);
    return bytes;
}

std::string SwayFrames::repairedUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = sequenceAt(bytes, at);
        if (length == 0) {
            text += kReplacement;
            // Only one byte is passed over, so good text right after a broken sequence survives:
            // E2 82 41 becomes two replacement characters and "A".
            ++at;
            continue;
        }
        text.append(bytes.substr(at, length));
        at += length;
    }
    return text;
}

std::optional<SwayFrames::Message> SwayFrames::take() {
    if (broken() || buffer_.size() < kHeaderLength) return std::nullopt;
    if (buffer_.compare(0, kMagicLength, kMagic) != 0) {
        problem_ = "a message without the i3-ipc magic";
        return std::nullopt;
    }
    std::uint32_t length = 0, type = 0;
    std::memcpy(&length, buffer_.data() + kMagicLength, 4);
    std::memcpy(&type, buffer_.data() + kMagicLength + 4, 4);
    // Checked before waiting for the payload; otherwise a nonsense length would keep the buffer
    // growing for a message that never completes.
    if (length > kLargestPayload) {
        problem_ = "a message of " + std::to_string(length) + " bytes";
        return std::nullopt;
    }
    // Nothing has been taken from the buffer yet, so the next call starts again at the same
    // header.
    if (buffer_.size() < kHeaderLength + length) return std::nullopt;
    Message message;
    message.type = type;
    const std::string payload =
        repairedUtf8(std::string_view(buffer_).substr(kHeaderLength, length));
    // `false` turns exceptions off: a bad payload gives a discarded value, and the message still
    // comes out.
    message.payload = nlohmann::json::parse(payload, nullptr, false);
    // Counted by the length sent, not by `payload`, which grows when a bad byte becomes three.
    buffer_.erase(0, kHeaderLength + length);
    return message;
}

}  // namespace kivrel
