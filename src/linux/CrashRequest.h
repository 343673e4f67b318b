#pragma once

#include <string>

namespace kivrel {

/// One request the crash handler writes to a UNIX socket, so that an agent that crashes
/// still takes back what it added to its desktop (sway's key bindings): the socket, the
/// bytes (already framed as the socket's protocol wants them) and a file to remove once
/// the request was answered. A signal handler may not allocate or lock, so all of it is
/// copied beforehand into static storage: two slots, the one in use switched atomically.
class CrashRequest {
public:
    /// Socket paths, requests and file paths longer than this are not prepared.
    static constexpr std::size_t kLargestRequest = 16384;

    /// Prepares the request (replacing one prepared before); false when it does not fit.
    static bool prepare(const std::string& socket, const std::string& bytes,
                        const std::string& fileToRemove);
    /// Nothing is to be sent any more.
    static void clear();
    /// Sends the prepared request, waits at most `milliseconds` for the first bytes of an
    /// answer, then removes the file if an answer came. Only async-signal-safe calls: the
    /// crash handler calls it. Answers whether an answer came.
    static bool send(int milliseconds = 1000);
};

}  // namespace kivrel
