/*
 * Carries requests and events over a Unix socket. `request` sends a frame and waits in `receive`
 * for the next message, while `readEvents` drains the socket without waiting; both cut messages
 * from the same `frames_`. A failure of the socket or the framing goes through `fail`, which sets
 * `lost_` and stops reading and sending until `reconnect` succeeds. The descriptor's number stays
 * the same throughout, so a caller may go on polling it.
 */
#include "sway/SwayIpc.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kivrel {

std::string SwayIpc::socketPath() {
    // A variable set to nothing counts as not set, and the next name is tried.
    for (const char* name : {"SWAYSOCK", "I3SOCK"})
        if (const char* path = std::getenv(name); path && *path) return path;
    return {};
}

int SwayIpc::connectTo(const std::string& path, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // `>=` keeps a byte for the terminating zero, which the copy below includes: a field of 108
    // bytes takes a path of at most 107.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        error = path.empty() ? "no sway socket (SWAYSOCK is not set)"
                             : "the sway socket's path is too long: " + path;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        // The reason is put into words before `close`, which may change `errno`.
        error = "cannot connect to sway at " + path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

std::unique_ptr<SwayIpc> SwayIpc::open(const std::string& path, std::string& error) {
    const int fd = connectTo(path, error);
    if (fd < 0) return nullptr;
    return std::unique_ptr<SwayIpc>(new SwayIpc(fd, path));
}

SwayIpc::~SwayIpc() {
    if (fd_ >= 0) ::close(fd_);
}

// Only the first failure of a connection is logged. The descriptor stays open, because `reconnect`
// puts the new socket in its place.
void SwayIpc::fail(const std::string& what) {
    if (!lost_) log(" sway IPC: " + what);
    lost_ = true;
}

bool SwayIpc::reconnect() {
    if (path_.empty()) return false;
    std::string error;
    const int fd = connectTo(path_, error);
    if (fd < 0) {
        log(" sway IPC: " + error);
        return false;
    }
    // On the descriptor the event loop watches.
    const bool moved = ::dup2(fd, fd_) == fd_;
    ::close(fd);
    if (!moved) return false;
    // The old stream may have ended inside a message; its leftover bytes would put the new stream
    // out of step. This also forgets a framing error.
    frames_.clear();
    // Cleared before subscribing: `subscribe` goes through `request`, which would call `reconnect`
    // again on a lost connection.
    lost_ = false;
    if (!subscribed_.empty() && !subscribe(std::vector<std::string>(subscribed_))) return false;
    log(" sway IPC: connected again");
    return true;
}

bool SwayIpc::send(std::uint32_t type, const std::string& payload) {
    if (lost_) return false;
    const std::string frame = SwayFrames::frame(type, payload);
    std::size_t sent = 0;
    while (sent < frame.size()) {
        // `MSG_NOSIGNAL` makes a closed peer an error here instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(std::string("sending failed: ") + std::strerror(errno));
            return false;
        }
        // The kernel may take only part of a frame; the loop sends the rest from here.
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<SwayIpc::Message> SwayIpc::takeMessage() {
    std::optional<Message> message = frames_.take();
    // Once the framing broke no later message can be found, so the whole connection counts as
    // lost.
    if (frames_.broken()) fail(frames_.problem());
    return message;
}

std::optional<SwayIpc::Message> SwayIpc::receive() {
    char chunk[65536];
    while (!lost_) {
        // The buffer comes first: an earlier read may have brought a whole message already, and
        // polling would then wait for bytes that need not come.
        if (auto message = takeMessage()) return message;
        if (lost_) break;
        pollfd ready{fd_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, timeout_);
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            fail("no reply within " + std::to_string(timeout_) + " ms");
            break;
        }
        // Does not block even if poll's report proves false; the loop then polls again.
        const ssize_t n = ::recv(fd_, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) {
            fail(n == 0 ? "sway closed the connection"
                        : std::string("reading failed: ") + std::strerror(errno));
            break;
        }
        frames_.append(chunk, static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

std::optional<nlohmann::json> SwayIpc::request(Type type, const std::string& payload) {
    // A lost connection is opened again here, before sending. A request that fails midway is not
    // repeated, since sway may have carried it out already.
    if (lost_ && !reconnect()) return std::nullopt;
    if (!send(type, payload)) return std::nullopt;
    // Only an event connection hears events: the next message is the reply.
    std::optional<Message> reply = receive();
    if (!reply) return std::nullopt;
    // Replies carry their request's type. Another type means requests and replies no longer pair
    // up, so the connection is given up.
    if (reply->type != type) {
        fail("a reply of type " + std::to_string(reply->type) + " to request " +
             std::to_string(type));
        return std::nullopt;
    }
    if (reply->payload.is_discarded()) {
        log(" sway IPC: the reply to request " + std::to_string(type) + " is no JSON");
        return std::nullopt;
    }
    return std::move(reply->payload);
}

namespace {

// A missing `success`, or one that is no boolean, counts as a refusal.
bool succeeded(const nlohmann::json& result) {
    const auto success = result.find("success");
    return success != result.end() && success->is_boolean() && success->get<bool>();
}

std::string reasonOf(const nlohmann::json& result) {
    const auto error = result.find("error");
    return error != result.end() && error->is_string() ? error->get<std::string>() : "no reason";
}

}  // namespace

bool SwayIpc::runCommand(const std::string& commands) {
    // Sway answers with an array, one result for each command.
    std::optional<nlohmann::json> reply = request(kRunCommand, commands);
    if (!reply || !reply->is_array()) return false;
    bool ok = true;
    for (const nlohmann::json& result : *reply) {
        if (result.is_object() && succeeded(result)) continue;
        // The loop goes on after a refusal, so that each one is logged; the commands that
        // succeeded stay in force.
        ok = false;
        log(" sway refused \"" + commands +
            "\": " + (result.is_object() ? reasonOf(result) : "no reason"));
    }
    return ok;
}

bool SwayIpc::subscribe(const std::vector<std::string>& events) {
    std::optional<nlohmann::json> reply = request(kSubscribe, nlohmann::json(events).dump());
    if (!reply || !reply->is_object() || !succeeded(*reply)) return false;
    // Kept only once sway agreed; `reconnect` asks for these names again.
    subscribed_ = events;
    return true;
}

std::vector<SwayIpc::Message> SwayIpc::readEvents() {
    std::vector<Message> events;
    char chunk[65536];
    while (!lost_) {
        const ssize_t n = ::recv(fd_, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        // The usual end: everything that has arrived is read.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            fail(n == 0 ? "sway closed the connection"
                        : std::string("reading failed: ") + std::strerror(errno));
            break;
        }
        frames_.append(chunk, static_cast<std::size_t>(n));
    }
    while (auto message = takeMessage()) events.push_back(std::move(*message));
    return events;
}

}  // namespace kivrel
