/*
 * Keeps one request ready in static memory and sends it over a UNIX socket when asked, even from a
 * signal handler. Preparing fills the idle slot and then switches an atomic index to it; sending
 * reads just the slot that the index names.
 */
#include "linux/CrashRequest.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace kivrel {

namespace {

struct Slot {
    char socket[sizeof(sockaddr_un::sun_path)];
    char file[4096];
    char bytes[CrashRequest::kLargestRequest];
    std::size_t size;
};

// Static: the handler may not allocate. The slot not in use is written, then switched to.
Slot slots[2];
// The index of the slot to send; -1 when nothing is prepared.
std::atomic<int> inUse{-1};
static_assert(std::atomic<int>::is_always_lock_free, "switched from a signal handler");

// MSG_NOSIGNAL turns a connection closed by the peer into an error here instead of a SIGPIPE.
bool writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool CrashRequest::prepare(const std::string& socket, const std::string& bytes,
                           const std::string& fileToRemove) {
    // The two paths need room for a terminator, while the bytes may fill their buffer since their
    // size is kept apart. A refusal leaves the request prepared earlier in force.
    if (socket.empty() || socket.size() >= sizeof(Slot::socket) || bytes.size() > kLargestRequest ||
        fileToRemove.size() >= sizeof(Slot::file))
        return false;
    // From 0 the next slot is 1; from 1 or -1 it is 0. A crash during the copying still finds the
    // earlier request whole.
    const int next = inUse.load() == 0 ? 1 : 0;
    Slot& slot = slots[next];
    std::memcpy(slot.socket, socket.c_str(), socket.size() + 1);
    std::memcpy(slot.file, fileToRemove.c_str(), fileToRemove.size() + 1);
    std::memcpy(slot.bytes, bytes.data(), bytes.size());
    slot.size = bytes.size();
    inUse.store(next);
    return true;
}

void CrashRequest::clear() {
    inUse.store(-1);
}

bool CrashRequest::send(int milliseconds) {
    const int index = inUse.load();
    if (index < 0) return false;
    const Slot& slot = slots[index];
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, slot.socket, sizeof(slot.socket));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        writeAll(fd, slot.bytes, slot.size)) {
        // The peer may drop a connection that closes before it read the request: the
        // answer tells that it was read.
        pollfd ready{fd, POLLIN, 0};
        char first;
        // A peer that hangs up also makes poll return 1, but recv then gives 0 and no answer is
        // counted.
        answered = ::poll(&ready, 1, milliseconds) == 1 && ::recv(fd, &first, 1, 0) == 1;
    }
    ::close(fd);
    if (answered && slot.file[0]) ::unlink(slot.file);
    return answered;
}

}  // namespace kivrel
