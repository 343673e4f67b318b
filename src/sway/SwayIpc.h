#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sway/SwayFrames.h"

namespace kivrel {

/// One connection to sway's IPC socket, framed as `SwayFrames` says. A connection either
/// asks (requests and their replies, in order) or, once it subscribed, only hears events.
///
/// A request waits for its reply at most `timeout` milliseconds: a reply that comes later
/// would put the stream out of step, so the connection counts as lost then. A connection
/// opened on a path is opened again by the next request once it was lost (sway still
/// listening), and `reconnect` does so for an event connection, subscribing again.
class SwayIpc {
public:
    enum Type : std::uint32_t {
        kRunCommand = 0,
        kGetWorkspaces = 1,
        kSubscribe = 2,
        kGetOutputs = 3,
        kGetTree = 4,
        kGetInputs = 100,
    };
    /// Event types: the high bit set on the event's number.
    enum Event : std::uint32_t {
        kWorkspaceEvent = 0x80000000u,
        kWindowEvent = 0x80000003u,
        kBindingEvent = 0x80000005u,
        kShutdownEvent = 0x80000006u,
        kInputEvent = 0x80000015u,
    };
    using Message = SwayFrames::Message;
    /// How long a request waits for its reply, by default.
    static constexpr int kReplyTimeout = 2000;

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

    /// Sends a request and waits for its reply; nothing when the connection failed, no
    /// reply came in time or the reply was no JSON (the connection stays usable then).
    std::optional<nlohmann::json> request(Type type, const std::string& payload = {});
    /// Runs sway commands (several separated by ";"); answers whether each succeeded.
    /// Failures are logged with sway's reason.
    bool runCommand(const std::string& commands);
    /// Makes this connection an event connection for the named events ("binding", ...).
    bool subscribe(const std::vector<std::string>& events);
    /// Reads what has arrived without waiting: the complete events, in order.
    std::vector<Message> readEvents();

    /// Opens the connection again on its path and subscribes again to what it had
    /// subscribed to, on the same descriptor (whoever watches it goes on watching);
    /// answers whether sway answered. Connections adopted have no path to open again.
    bool reconnect();
    void setTimeout(int milliseconds) { timeout_ = milliseconds; }

    int fd() const { return fd_; }
    /// The connection broke or sway closed it.
    bool lost() const { return lost_; }
    /// Receives a line for each failure (the agent logs them while "Debug" is on).
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    /// The socket the session's sway listens on: SWAYSOCK, else I3SOCK; empty if neither.
    static std::string socketPath();

private:
    explicit SwayIpc(int fd, std::string path = {}) : fd_(fd), path_(std::move(path)) {}
    static int connectTo(const std::string& path, std::string& error);
    bool send(std::uint32_t type, const std::string& payload);
    std::optional<Message> receive();
    std::optional<Message> takeMessage();
    void fail(const std::string& what);
    void log(const std::string& line) const {
        if (log_) log_(line);
    }

    int fd_ = -1;
    std::string path_;
    bool lost_ = false;
    int timeout_ = kReplyTimeout;
    std::vector<std::string> subscribed_;
    SwayFrames frames_;
    std::function<void(const std::string&)> log_;
};

}  // namespace kivrel
