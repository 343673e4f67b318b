// A connection to sway's IPC against a socket of the test's own: a connection sway closed
// is opened again, with its subscription, on the descriptor the event loop watches; a
// request waits no longer than its timeout; and the crash handler's request reaches the
// socket and takes the bindings' record away once it was answered.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "linux/CrashReportFolder.h"
#include "linux/CrashRequest.h"
#include "sway/SwayIpc.h"

namespace kivrel {
namespace {

namespace fs = std::filesystem;

/// A listening socket in a folder of the test's own.
class Listener {
public:
    Listener() {
        char pattern[] = "/tmp/kivrel-ipc-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        path_ = (folder_ / "sway-ipc.sock").string();
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path_.c_str());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
    }
    ~Listener() {
        ::close(fd_);
        fs::remove_all(folder_);
    }
    /// The next connection, waited for at most 5 s; -1 when none came.
    int accept() {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, 5000) != 1) return -1;
        return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    /// One whole message from a connection (its payload), waited for at most 5 s.
    static std::string readFrame(int fd, std::uint32_t* type = nullptr) {
        std::string bytes;
        char chunk[4096];
        while (true) {
            if (bytes.size() >= 14) {
                std::uint32_t length = 0;
                std::memcpy(&length, bytes.data() + 6, 4);
                if (type) std::memcpy(type, bytes.data() + 10, 4);
                if (bytes.size() >= 14 + length) return bytes.substr(14, length);
            }
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 5000) != 1) return {};
            const ssize_t n = ::read(fd, chunk, sizeof(chunk));
            if (n <= 0) return {};
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
    }
    static void reply(int fd, std::uint32_t type, const std::string& payload) {
        const std::string bytes = SwayFrames::frame(type, payload);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    const std::string& path() const { return path_; }
    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
    std::string path_;
    int fd_ = -1;
};

TEST(SwayIpcTest, ALostConnectionIsOpenedAgainAndARequestWaitsNoLongerThanItsTimeout) {
    Listener sway;
    std::vector<std::string> heard;
    std::vector<int> open;
    std::thread server([&] {
        // 1: answers the subscription, then closes. 2: answers it again. 3: never answers
        // the request. 4: answers it.
        for (int n = 1; n <= 4; ++n) {
            const int fd = sway.accept();
            if (fd < 0) return;
            std::uint32_t type = 0;
            heard.push_back(Listener::readFrame(fd, &type));
            if (n != 3) Listener::reply(fd, type, n <= 2 ? R"({"success":true})" : "[]");
            if (n == 1)
                ::close(fd);
            else
                open.push_back(fd);
        }
    });
    std::string error;
    std::unique_ptr<SwayIpc> events = SwayIpc::open(sway.path(), error);
    ASSERT_TRUE(events) << error;
    ASSERT_TRUE(events->subscribe({"binding", "input"}));
    const int watched = events->fd();
    for (int i = 0; i < 50 && !events->lost(); ++i) {
        pollfd ready{watched, POLLIN, 0};
        ::poll(&ready, 1, 100);
        events->readEvents();
    }
    ASSERT_TRUE(events->lost());
    ASSERT_TRUE(events->reconnect());
    EXPECT_FALSE(events->lost());
    EXPECT_EQ(events->fd(), watched) << "the event loop watches the descriptor it knew";

    std::unique_ptr<SwayIpc> requests = SwayIpc::open(sway.path(), error);
    ASSERT_TRUE(requests) << error;
    requests->setTimeout(100);
    EXPECT_FALSE(requests->request(SwayIpc::kGetTree)) << "no reply came";
    EXPECT_TRUE(requests->lost()) << "a late reply would put the stream out of step";
    EXPECT_TRUE(requests->request(SwayIpc::kGetTree)) << "the next request connects again";
    server.join();
    for (int fd : open) ::close(fd);
    EXPECT_EQ(heard, (std::vector<std::string>{R"(["binding","input"])", R"(["binding","input"])",
                                               "", ""}));
}

TEST(SwayIpcTest, TheCrashHandlerSendsThePreparedRequestAndRemovesTheRecordOnceAnswered) {
    Listener sway;
    const fs::path record = sway.folder() / "sway.bindings";
    std::ofstream(record) << "unbindsym Ctrl+Mod1+Right\n";
    const std::string request = SwayFrames::frame(0, "unbindsym Ctrl+Mod1+Right");
    const pid_t child = ::fork();
    if (child == 0) {
        CrashReportFolder reports((sway.folder() / "crashes").string());
        reports.installHandler("test");
        CrashRequest::prepare(sway.path(), SwayFrames::frame(0, "unbindsym Ctrl+F1"), "");
        CrashRequest::prepare(sway.path(), request, record.string());  // the later one counts
        ::raise(SIGSEGV);
        ::_exit(0);
    }
    const int fd = sway.accept();
    ASSERT_GE(fd, 0) << "the crashing process sent nothing";
    std::uint32_t type = 99;
    EXPECT_EQ(Listener::readFrame(fd, &type), "unbindsym Ctrl+Mod1+Right");
    EXPECT_EQ(type, 0u);
    Listener::reply(fd, 0, R"([{"success":true}])");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(fd);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    EXPECT_FALSE(fs::exists(record));
    EXPECT_FALSE(fs::is_empty(sway.folder() / "crashes")) << "the crash report comes first";
}

}  // namespace
}  // namespace kivrel
