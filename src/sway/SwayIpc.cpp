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

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicLength = 6;
constexpr std::size_t kHeaderLength = kMagicLength + 8;
/// Larger payloads are no reply of sway's: the stream is out of step.
constexpr std::uint32_t kLargestPayload = 64u << 20;

}  // namespace

std::string SwayIpc::socketPath() {
    for (const char* name : {"SWAYSOCK", "I3SOCK"})
        if (const char* path = std::getenv(name); path && *path) return path;
    return {};
}

std::unique_ptr<SwayIpc> SwayIpc::open(const std::string& path, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        error = path.empty() ? "no sway socket (SWAYSOCK is not set)"
                             : "the sway socket's path is too long: " + path;
        return nullptr;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        error = "cannot connect to sway at " + path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SwayIpc>(new SwayIpc(fd));
}

SwayIpc::~SwayIpc() {
    if (fd_ >= 0) ::close(fd_);
}

void SwayIpc::fail(const std::string& what) {
    if (!lost_ && log_) log_(" sway IPC: " + what);
    lost_ = true;
}

bool SwayIpc::send(std::uint32_t type, const std::string& payload) {
    if (lost_) return false;
    std::string frame(kMagic, kMagicLength);
    const auto length = static_cast<std::uint32_t>(payload.size());
    frame.append(reinterpret_cast<const char*>(&length), 4);
    frame.append(reinterpret_cast<const char*>(&type), 4);
    frame += payload;
    std::size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(std::string("sending failed: ") + std::strerror(errno));
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<SwayIpc::Message> SwayIpc::takeMessage() {
    if (buffer_.size() < kHeaderLength) return std::nullopt;
    if (buffer_.compare(0, kMagicLength, kMagic) != 0) {
        fail("a message without the i3-ipc magic");
        return std::nullopt;
    }
    std::uint32_t length = 0, type = 0;
    std::memcpy(&length, buffer_.data() + kMagicLength, 4);
    std::memcpy(&type, buffer_.data() + kMagicLength + 4, 4);
    if (length > kLargestPayload) {
        fail("a message of " + std::to_string(length) + " bytes");
        return std::nullopt;
    }
    if (buffer_.size() < kHeaderLength + length) return std::nullopt;
    Message message;
    message.type = type;
    message.payload = nlohmann::json::parse(
        buffer_.begin() + kHeaderLength, buffer_.begin() + kHeaderLength + length, nullptr, false);
    buffer_.erase(0, kHeaderLength + length);
    return message;
}

std::optional<SwayIpc::Message> SwayIpc::receive() {
    char chunk[65536];
    while (!lost_) {
        if (auto message = takeMessage()) return message;
        if (lost_) break;
        const ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n == 0 ? "sway closed the connection"
                        : std::string("reading failed: ") + std::strerror(errno));
            break;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

std::optional<nlohmann::json> SwayIpc::request(Type type, const std::string& payload) {
    if (!send(type, payload)) return std::nullopt;
    // Only an event connection hears events: the next message is the reply.
    std::optional<Message> reply = receive();
    if (!reply || reply->type != type || reply->payload.is_discarded()) {
        if (reply) fail("an unexpected reply to request " + std::to_string(type));
        return std::nullopt;
    }
    return std::move(reply->payload);
}

bool SwayIpc::runCommand(const std::string& commands) {
    std::optional<nlohmann::json> reply = request(kRunCommand, commands);
    if (!reply || !reply->is_array()) return false;
    bool ok = true;
    for (const nlohmann::json& result : *reply) {
        if (result.value("success", false)) continue;
        ok = false;
        if (log_) log_(" sway refused \"" + commands + "\": " + result.value("error", "no reason"));
    }
    return ok;
}

bool SwayIpc::subscribe(const std::vector<std::string>& events) {
    std::optional<nlohmann::json> reply = request(kSubscribe, nlohmann::json(events).dump());
    return reply && reply->value("success", false);
}

std::vector<SwayIpc::Message> SwayIpc::readEvents() {
    std::vector<Message> events;
    char chunk[65536];
    while (!lost_) {
        const ssize_t n = ::recv(fd_, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            fail(n == 0 ? "sway closed the connection"
                        : std::string("reading failed: ") + std::strerror(errno));
            break;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    while (auto message = takeMessage()) events.push_back(std::move(*message));
    return events;
}

}  // namespace kivrel
