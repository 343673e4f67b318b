#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace kivrel::test {

/// A program the test started; ended (SIGTERM, then SIGKILL) when the object goes.
class Process {
public:
    Process() = default;
    explicit Process(const std::vector<std::string>& argv,
                     const std::string& output = "/dev/null") {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { stop(); }
    Process(Process&& o) noexcept : pid_(o.pid_), status_(o.status_) {
        o.pid_ = -1;
        o.status_.reset();
    }
    Process& operator=(Process&& o) noexcept {
        if (this != &o) {
            stop();
            pid_ = o.pid_;
            status_ = o.status_;
            o.pid_ = -1;
            o.status_.reset();
        }
        return *this;
    }

    pid_t pid() const { return pid_; }
    /// Waits for the program to end; its exit code, or -1 when it did not exit normally
    /// or was never started.
    int join() {
        if (pid_ <= 0) return -1;
        if (!status_) {
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_) status_ = status;
        }
        const std::optional<int> status = status_;
        pid_ = -1;
        status_.reset();
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }
    /// Whether the program still runs. One that has ended is reaped here, and its status
    /// kept for `join()`: the system gives it only once.
    bool running() {
        if (pid_ <= 0 || status_) return false;
        int status = 0;
        const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
        if (reaped == pid_) status_ = status;
        return reaped == 0;
    }

    void stop() {
        if (pid_ <= 0) return;
        if (status_) {  // reaped already: the number may be another process's by now
            pid_ = -1;
            status_.reset();
            return;
        }
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) ::usleep(10000);
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    /// The wait status, once `running()` has reaped the program and `join()` has not
    /// yet handed it on.
    std::optional<int> status_;
};

}  // namespace kivrel::test
