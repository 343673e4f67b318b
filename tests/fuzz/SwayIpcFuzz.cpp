// libFuzzer target: bytes as sway's IPC socket might hand them over. Framed as one
// message (the first byte's low bit clear: the rest is a payload of the type the first
// byte gives) or read as the stream itself (bit set), cut into pieces as the socket
// might deliver them. Nothing may crash or throw: every message is read as a tree, as
// outputs and as a binding event, and whatever comes out is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sway/SwayBindings.h"
#include "sway/SwayFrames.h"
#include "sway/SwayTree.h"

namespace {

void mustBeUtf8(const std::string& text) {
    if (kivrel::SwayFrames::repairedUtf8(text) != text) std::abort();
}

void readAsSwayWould(const kivrel::SwayFrames::Message& message) {
    if (message.payload.is_discarded()) return;
    // Mended before parsing: the payload writes back out (json throws on bad UTF-8).
    mustBeUtf8(message.payload.dump());
    std::uint32_t focused = 0;
    for (const kivrel::WindowInfo& w : kivrel::SwayTree::windowsOf(message.payload, focused)) {
        mustBeUtf8(w.title.value_or(""));
        mustBeUtf8(w.ownerName.value_or(""));
    }
    kivrel::SwayTree::outputsOf(message.payload);
    kivrel::SwayBindings::read(message.payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool stream = data[0] & 1;
    const std::string bytes =
        stream ? rest : kivrel::SwayFrames::frame(0x80000000u | (data[0] >> 1), rest);
    const std::size_t piece = 1 + data[0] % 61;
    kivrel::SwayFrames frames;
    try {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            frames.append(bytes.data() + at, std::min(piece, bytes.size() - at));
            while (auto message = frames.take()) readAsSwayWould(*message);
        }
    } catch (...) {
        std::abort();  // an exception would escape the agent's event loop
    }
    return 0;
}
