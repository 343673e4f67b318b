// launcher: starts Kivrel's agent (or the settings host with the pane) again once the
// process that started it has ended.
//
//   launcher BUNDLE [Yes|No]
//
// Standard input is a pipe whose other end the starting process holds: its end of file
// says that process has gone. BUNDLE is the agent's bundle (KivrelAgent.app, whose
// program is Contents/MacOS/KivrelAgent) or the pane's (Kivrel.prefPane, opened in
// kivrel-preferences). "Yes" writes what happens to syslog. No shell is involved: the
// program gets its arguments as they are.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "linux/HostProgram.h"

extern char** environ;

namespace {

bool verbose = false;

void say(const std::string& line) {
    if (verbose) ::syslog(LOG_NOTICE, "Kivrel launcher: %s", line.c_str());
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

/// Reads standard input until its end: the starting process has closed it by ending.
void waitForEndOfInput() {
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0) return;
        if (n < 0 && errno != EINTR) return;
    }
}

/// Starts the program; answers its process number, 0 when it could not be started.
pid_t start(const std::vector<std::string>& command, bool searchPath) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = searchPath
                          ? ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                          : ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        say("cannot start " + command[0] + ": " + std::strerror(error));
        return 0;
    }
    return pid;
}

/// An agent that finds the ending one still registered exits at once with 3: it is
/// started again, a few times, until the old one is gone from the session.
constexpr int kAlreadyRunning = 3;
constexpr int kAttempts = 20;
constexpr auto kPause = std::chrono::milliseconds(250);
constexpr auto kSettled = std::chrono::seconds(5);

int startAgent(const std::string& program) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const pid_t pid = start({program}, false);
        if (pid == 0) return 1;
        const auto begun = std::chrono::steady_clock::now();
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() - begun < kSettled)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done == 0) {
            say("started " + program);
            return 0;  // it runs on; the launcher's work is done
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != kAlreadyRunning) {
            say(program + " ended at once");
            return 1;
        }
        std::this_thread::sleep_for(kPause);
    }
    say("the old agent did not go away");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || argv[1][0] != '/') {
        const char usage[] = "usage: launcher /PATH/TO/BUNDLE [Yes|No] < pipe\n";
        [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, usage, sizeof usage - 1);
        return 2;
    }
    verbose = argc == 3 && std::strcmp(argv[2], "Yes") == 0;
    ::openlog("launcher", LOG_PID, LOG_USER);
    ::signal(SIGHUP, SIG_IGN);  // the session of the ending agent may hang up
    std::string bundle = argv[1];
    while (bundle.size() > 1 && bundle.back() == '/') bundle.pop_back();
    waitForEndOfInput();
    say("the starting process has ended; starting " + bundle);
    if (endsWith(bundle, ".prefPane")) {
        const pid_t pid = start({kivrel::HostProgram::locate(bundle), bundle}, true);
        return pid == 0 ? 1 : 0;
    }
    std::string name = bundle.substr(bundle.find_last_of('/') + 1);
    if (endsWith(name, ".app")) name.resize(name.size() - 4);
    return startAgent(bundle + "/Contents/MacOS/" + name);
}
