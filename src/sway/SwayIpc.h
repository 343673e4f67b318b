#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kivrel {

/// One connection to sway's IPC socket (also spoken by the compositors that follow
/// sway): messages framed as the magic "i3-ipc", the payload's length and the message
/// type (both 32-bit, native byte order), then a JSON payload. A connection either asks
/// (requests and their replies, in order) or, once it subscribed, only hears events.
class SwayIpc {
public:
    enum Type : std::uint32_t {
        kRunCommand = 0,
        kGetWorkspaces = 1,
        kSubscribe = 2,
        kGetOutputs = 3,
        kGetTree = 4,
    };
    /// Event types: the high bit set on the event's number.
    enum Event : std::uint32_t {
        kWorkspaceEvent = 0x80000000u,
        kWindowEvent = 0x80000003u,
        kBindingEvent = 0x80000005u,
        kShutdownEvent = 0x80000006u,
    };
    struct Message {
        std::uint32_t type = 0;
        nlohmann::json payload;
    };

    /// Connects to the socket at `path`; nothing, with the reason, when it cannot.
    static std::unique_ptr<SwayIpc> open(const std::string& path, std::string& error);
    /// Speaks over a socket already connected (one end of a socket pair, in tests); the
    /// connection owns it from now on.
    static std::unique_ptr<SwayIpc> adopt(int fd) {
        return std::unique_ptr<SwayIpc>(new SwayIpc(fd));
    }
    ~SwayIpc();
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    /// Sends a request and waits for its reply; nothing when the connection failed or the
    /// reply was no JSON.
    std::optional<nlohmann::json> request(Type type, const std::string& payload = {});
    /// Runs sway commands (several separated by ";"); answers whether each succeeded.
    /// Failures are logged with sway's reason.
    bool runCommand(const std::string& commands);
    /// Makes this connection an event connection for the named events ("binding", ...).
    bool subscribe(const std::vector<std::string>& events);
    /// Reads what has arrived without waiting: the complete events, in order.
    std::vector<Message> readEvents();

    int fd() const { return fd_; }
    /// The connection broke or sway closed it.
    bool lost() const { return lost_; }
    /// Receives a line for each failure (the agent logs them while "Debug" is on).
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    /// The socket the session's sway listens on: SWAYSOCK, else I3SOCK; empty if neither.
    static std::string socketPath();

private:
    explicit SwayIpc(int fd) : fd_(fd) {}
    bool send(std::uint32_t type, const std::string& payload);
    std::optional<Message> receive();
    std::optional<Message> takeMessage();
    void fail(const std::string& what);

    int fd_ = -1;
    bool lost_ = false;
    std::string buffer_;
    std::function<void(const std::string&)> log_;
};

}  // namespace kivrel
