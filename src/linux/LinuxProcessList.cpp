/*
 * Matches processes to application bundles by reading /proc, and asks them to end. A search lists
 * the process numbers in ascending order, follows each one's exe link to a bundle's Info.plist,
 * and compares the identifier before checking user and display. Nothing is cached, so each call
 * sees the processes of that moment, and one that ends midway simply fails to match.
 */
#include "linux/LinuxProcessList.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "base/ValueConversions.h"
#include "linux/LinuxBundles.h"

namespace kivrel {

namespace {

/// The value of a variable in the process's environment; nothing when it is not set or
/// the environment cannot be read (another user's process).
std::optional<std::string> environmentOf(std::int32_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    if (!in) return std::nullopt;
    // With the "=" included, a search for DISPLAY cannot match a variable whose name merely begins
    // that way.
    const std::string prefix = name + "=";
    std::string entry;
    // Entries in environ are separated by NUL bytes, not newlines, so values may contain line
    // breaks.
    while (std::getline(in, entry, '\0'))
        if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
    return std::nullopt;
}

/// Whether the process runs in this desktop session: the same user, on the same display.
bool inThisSession(std::int32_t pid) {
    struct stat info;
    const std::string folder = "/proc/" + std::to_string(pid);
    if (::stat(folder.c_str(), &info) != 0 || info.st_uid != ::getuid()) return false;
    const char* display = std::getenv("DISPLAY");
    // Without a display of our own, the same user is enough. Otherwise a process with no DISPLAY,
    // or an unreadable environment, yields nothing, which never equals our string.
    return !display || environmentOf(pid, "DISPLAY") == std::string(display);
}

std::vector<std::int32_t> runningProcesses() {
    std::vector<std::int32_t> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc) return pids;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string name = entry->d_name;
        // Nine digits at most keep std::stoi in range: 999999999 is below the 32-bit limit of
        // 2147483647.
        if (name.empty() || name.size() > 9 ||
            !std::all_of(name.begin(), name.end(),
                         [](unsigned char c) { return std::isdigit(c) != 0; }))
            continue;
        pids.push_back(std::stoi(name));
    }
    ::closedir(proc);
    // readdir promises no order; sorting makes the first match the lowest number.
    std::sort(pids.begin(), pids.end());
    return pids;
}

}  // namespace

std::optional<std::string> LinuxProcessList::bundleIdentifierOfProcess(std::int32_t pid) {
    if (pid <= 0) return std::nullopt;
    char buffer[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return std::nullopt;
    LinuxBundles bundles(std::string(buffer, static_cast<std::size_t>(n)));
    const std::string identifier = ValueConversions::stringFor(
        bundles.infoDictionary(bundles.mainBundlePath()), "CFBundleIdentifier");
    if (identifier.empty()) return std::nullopt;
    return identifier;
}

std::optional<std::int32_t> LinuxProcessList::processWithBundleIdentifier(
    const std::string& bundleIdentifier) {
    for (std::int32_t pid : runningProcesses())
        if (bundleIdentifierOfProcess(pid) == bundleIdentifier && inThisSession(pid)) return pid;
    return std::nullopt;
}

bool LinuxProcessList::killProcess(std::int32_t pid) {
    // kill treats zero and negative numbers as process groups, so they are refused here.
    return pid > 0 && ::kill(pid, SIGTERM) == 0;
}

}  // namespace kivrel
