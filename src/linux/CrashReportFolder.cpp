/*
 * Writes a crash report from inside a signal handler, and lists the reports found in the folder.
 * Installing the handler copies the folder and the version into static buffers, which the handler
 * then reads instead of the object. The handler builds its text in fixed stack buffers, and the
 * signal is raised again at the end so that the process still dies of it.
 */
#include "linux/CrashReportFolder.h"

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "linux/CrashRequest.h"
#include "linux/UserFolders.h"

namespace kivrel {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr char kPrefix[] = "KivrelAgent-";
constexpr char kSuffix[] = ".crash";

// Prepared before any crash: the handler may not allocate.
char folderPath[1024];
char versionText[128];
// A handler cannot run on a stack that has overflowed, so it gets this one.
char alternateStack[64 * 1024];

// Adds text at the terminator already in `out`, so the buffer must start as a string. What does
// not fit in `size` is cut, and the result is terminated.
void append(char* out, std::size_t size, const char* text) {
    const std::size_t used = std::strlen(out);
    std::size_t i = 0;
    while (used + i + 1 < size && text[i]) {
        out[used + i] = text[i];
        ++i;
    }
    out[used + i] = '\0';
}

// Digits are filled in from the end: 305 puts '5' at index 22, '0' at 21 and '3' at 20, and the
// text from 20 on is appended. The loop runs at least once, so 0 gives "0".
void appendNumber(char* out, std::size_t size, unsigned long long n) {
    char digits[24];
    int i = 23;
    digits[i] = '\0';
    do {
        digits[--i] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n && i > 0);
    append(out, size, digits + i);
}

void writeText(int fd, const char* text) {
    [[maybe_unused]] ssize_t n = ::write(fd, text, std::strlen(text));
}

// The signal is blocked while its handler runs, so the one raised at the end stays pending until
// the handler returns and then meets the default action.
void onFatalSignal(int number) {
    char path[1200] = "";
    append(path, sizeof path, folderPath);
    append(path, sizeof path, "/");
    append(path, sizeof path, kPrefix);
    appendNumber(path, sizeof path, static_cast<unsigned long long>(::time(nullptr)));
    append(path, sizeof path, "-");
    appendNumber(path, sizeof path, static_cast<unsigned long long>(::getpid()));
    append(path, sizeof path, kSuffix);
    // O_EXCL refuses a name that exists already. When the file cannot be made the report is
    // skipped, but the request is still sent and the process still ends.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        char line[256] = "KivrelAgent ";
        append(line, sizeof line, versionText);
        append(line, sizeof line, "\nsignal ");
        appendNumber(line, sizeof line, static_cast<unsigned long long>(number));
        append(line, sizeof line, "\ntime ");
        appendNumber(line, sizeof line, static_cast<unsigned long long>(::time(nullptr)));
        append(line, sizeof line, "\nbacktrace:\n");
        writeText(fd, line);
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // What the agent added to its desktop goes, as it would at an orderly end.
    CrashRequest::send();
    ::signal(number, SIG_DFL);
    ::raise(number);
}

}  // namespace

CrashReportFolder::CrashReportFolder(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) folder_ = UserFolders::stateHome() + "/kivrel/crashes";
}

std::vector<CrashReport> CrashReportFolder::reports() {
    std::vector<CrashReport> found;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return found;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.rfind(kPrefix, 0) != 0) continue;
        const std::string path = folder_ + "/" + name;
        struct stat st;
        // lstat does not follow symbolic links, so a link is skipped even when it leads to a
        // regular file.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        found.push_back({path, static_cast<double>(st.st_mtim.tv_sec) +
                                   static_cast<double>(st.st_mtim.tv_nsec) / 1e9});
    }
    ::closedir(dir);
    return found;
}

bool CrashReportFolder::installHandler(const std::string& version) {
    // The path must leave room for its terminator, so at most 1023 characters; a longer one is
    // refused because a cut path would name another folder. A long version is merely cut, to 127
    // characters.
    if (!UserFolders::makeFolders(folder_) || folder_.size() >= sizeof folderPath) return false;
    std::strncpy(folderPath, folder_.c_str(), sizeof folderPath - 1);
    std::strncpy(versionText, version.c_str(), sizeof versionText - 1);
    // Loads what backtrace needs now, not inside the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);  // a stack overflow still gets its report
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_ONSTACK puts the handler on the alternate stack; SA_RESETHAND restores the default action
    // on entry.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int s : kFatalSignals) ::sigaction(s, &action, nullptr);
    return true;
}

}  // namespace kivrel
