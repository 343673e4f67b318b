#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace kivrel::test {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Waits until the condition holds, looking again whenever the descriptor has something
/// to read (`drain` reads it); false when `seconds` passed first.
inline bool waitWatching(const std::function<bool()>& condition, int fd,
                         const std::function<void()>& drain, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd watched{fd, POLLIN, 0};
        if (::poll(&watched, 1, static_cast<int>(left.count())) > 0) drain();
    }
    return true;
}

/// Waits until the file's text satisfies the predicate, looking again whenever a file of
/// its folder is written, made or moved in (a file written atomically is renamed into
/// place once written).
inline bool waitForFile(const std::filesystem::path& path,
                        const std::function<bool(const std::string&)>& predicate,
                        double seconds = 10) {
    const int notify = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(notify, path.parent_path().c_str(),
                        IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO);
    const bool met = waitWatching([&] { return predicate(readFile(path)); }, notify,
                                  [notify] {
                                      char buffer[4096];
                                      [[maybe_unused]] auto n =
                                          ::read(notify, buffer, sizeof buffer);
                                  },
                                  seconds);
    ::close(notify);
    return met;
}

}  // namespace kivrel::test
