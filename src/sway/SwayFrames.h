#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kivrel {

/// The framing of sway's IPC (also spoken by the compositors that follow sway): the magic
/// "i3-ipc", the payload's length and the message type (both 32-bit, native byte order),
/// then a JSON payload. Bytes go in as they arrive and whole messages come out.
///
/// Only broken framing (no magic, a length no reply of sway's has) breaks the stream: the
/// next message cannot be found any more. A payload that is no JSON is one message passed
/// over, and bytes that are no UTF-8 (an X11 program's Latin-1 title, handed on by sway
/// as it came) are mended before parsing, so that the rest of the message still counts.
class SwayFrames {
public:
    struct Message {
        std::uint32_t type = 0;
        /// Discarded (`is_discarded()`) when the payload is no JSON.
        nlohmann::json payload;
    };

    /// One message as it goes over the socket.
    static std::string frame(std::uint32_t type, std::string_view payload);
    /// The bytes with every sequence that is no UTF-8 replaced by U+FFFD.
    static std::string repairedUtf8(std::string_view bytes);

    void append(const char* bytes, std::size_t size) { buffer_.append(bytes, size); }
    /// The next whole message; nothing while it has not all arrived, or once the framing
    /// broke (`broken`).
    std::optional<Message> take();
    bool broken() const { return !problem_.empty(); }
    /// What broke the framing.
    const std::string& problem() const { return problem_; }
    /// Forgets what came so far (a new connection begins).
    void clear() {
        buffer_.clear();
        problem_.clear();
    }

private:
    std::string buffer_;
    std::string problem_;
};

}  // namespace kivrel
