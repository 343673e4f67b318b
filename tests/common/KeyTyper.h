#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FileWaits.h"

extern char** environ;

namespace kivrel::test {

/// Keys through one virtual keyboard of a typing client's (kwin_keys -, sway_keys) for as
/// long as it lives: a line of words at a time (+KEY, -KEY, @MS), each back once the
/// compositor has handled it (the client answers "done" a line). Keys held at the end of a
/// line stay down for the next.
class KeyTyper {
public:
    KeyTyper() = default;
    KeyTyper(const std::vector<std::string>& command, const std::filesystem::path& output)
        : output_(output) {
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        input_ = in[1];
    }
    KeyTyper(KeyTyper&& o) noexcept { *this = std::move(o); }
    KeyTyper& operator=(KeyTyper&& o) noexcept {
        std::swap(pid_, o.pid_);
        std::swap(input_, o.input_);
        std::swap(lines_, o.lines_);
        std::swap(output_, o.output_);
        return *this;
    }
    ~KeyTyper() { end(); }

    /// Types the line; false when the compositor did not handle it in time.
    bool type(const std::string& line) {
        const std::string text = line + "\n";
        if (input_ < 0 ||
            ::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return false;
        ++lines_;
        return waitForFile(output_, [&](const std::string& out) {
            std::size_t done = 0;
            for (auto at = out.find("done"); at != std::string::npos; at = out.find("done", at + 1))
                ++done;
            return done >= lines_;
        });
    }
    /// Its keyboard goes (the keys it still holds with it).
    void end() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::size_t lines_ = 0;
    std::filesystem::path output_;
};

}  // namespace kivrel::test
