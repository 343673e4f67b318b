/*
 * Runs a child program with its standard output on a pipe and gathers what it writes. One
 * deadline, set before the child starts, bounds the reading. The child is reaped whether it ended
 * in time or had to be killed, and its output is handed back only after an exit with status 0.
 */
#include "linux/ChildOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace kivrel {

namespace {

/// Both ends of a pipe, closed when they go.
struct Pipe {
    int read = -1, write = -1;
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

/// Reads `fd` to its end, or until the deadline; false when the deadline came first.
bool readAll(int fd, std::chrono::steady_clock::time_point deadline, std::string& out) {
    char chunk[65536];
    for (;;) {
        // The time left is worked out anew each round, so a child that writes a little at a time
        // cannot stretch the deadline. The cast truncates: 0.9 ms left counts as 0 and ends the
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;  // the end (or an error, taken as one)
        out.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::optional<std::string> ChildOutput::run(const std::vector<std::string>& arguments,
                                            std::chrono::milliseconds timeout, std::string& why) {
    if (arguments.empty()) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Pipe pipe;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        why = std::string("no pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    pipe.read = ends[0];
    pipe.write = ends[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe.write, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Returns the error number itself instead of setting errno, hence strerror(spawned) below.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        why = "cannot run " + arguments[0] + ": " + std::strerror(spawned);
        return std::nullopt;
    }
    ::close(pipe.write);
    // The read end reports its end only once every write end is closed, so the parent's copy must
    // go before reading. The -1 keeps the destructor from closing the same number twice.
    pipe.write = -1;
    std::string output;
    const bool ended = readAll(pipe.read, deadline, output);
    // Killed before the wait below, which has no time limit of its own.
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) {
        why = arguments[0] + " did not end in " + std::to_string(timeout.count()) + " ms";
        return std::nullopt;
    }
    // A child ended by a signal has no exit status and counts as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = arguments[0] + " failed";
        return std::nullopt;
    }
    return output;
}

}  // namespace kivrel
