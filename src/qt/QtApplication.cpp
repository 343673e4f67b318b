#include "qt/QtApplication.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <chrono>
#include <cstdlib>

extern char** environ;

namespace kivrel {

namespace {

// The handler only writes the signal's number into a pipe the event loop watches.
int signalPipe[2] = {-1, -1};

void onTerminatingSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

constexpr int kTerminatingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Seconds from the Unix epoch to 2001-01-01, the epoch of dates in settings.
constexpr double kEpoch2001 = 978307200.0;

}  // namespace

QtApplication::QtApplication() {
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    signals_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(signals_.get(), &QSocketNotifier::activated, this, [this] { readSignal(); });
    struct sigaction action {};
    action.sa_handler = onTerminatingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kTerminatingSignals) ::sigaction(s, &action, nullptr);
}

QtApplication::~QtApplication() {
    for (int s : kTerminatingSignals) ::signal(s, SIG_DFL);
    for (int fd : pipeEnds_) ::close(fd);
}

void QtApplication::readSignal() {
    unsigned char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1) signal_ = byte;
    terminate();
}

void QtApplication::terminate() {
    // After the event being handled, as the platform's terminate does.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

bool QtApplication::launchWithPipe(const std::string& program,
                                   const std::vector<std::string>& arguments) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: a signal to the agent's group does not reach it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : kTerminatingSignals) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (error != 0) {
        ::close(ends[1]);
        return false;
    }
    // Kept open (and not inherited) until this process ends: its end is the signal.
    pipeEnds_.push_back(ends[1]);
    return true;
}

Value::Date QtApplication::currentDate() {
    using namespace std::chrono;
    const double unix = duration<double>(system_clock::now().time_since_epoch()).count();
    return {unix - kEpoch2001};
}

bool QtApplication::hasEnvironmentVariable(const std::string& name) {
    return std::getenv(name.c_str()) != nullptr;
}

}  // namespace kivrel
