/*
 * Resolves the user's base folders from the environment and creates missing folder chains from the
 * top down.
 */
#include "linux/UserFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace kivrel {

namespace {

std::string variableOr(const char* variable, const char* underHome) {
    const char* set = std::getenv(variable);
    // An empty value fails this test too, since its first character is the terminator.
    if (set && set[0] == '/') return set;
    const char* home = std::getenv("HOME");
    // Without a usable HOME the result is relative, such as "./.config".
    return std::string(home && home[0] ? home : ".") + underHome;
}

}  // namespace

std::string UserFolders::configHome() {
    return variableOr("XDG_CONFIG_HOME", "/.config");
}

std::string UserFolders::dataHome() {
    return variableOr("XDG_DATA_HOME", "/.local/share");
}

std::string UserFolders::stateHome() {
    return variableOr("XDG_STATE_HOME", "/.local/state");
}

bool UserFolders::makeFolders(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    auto slash = path.find_last_of('/');
    // For "/a" the slash is at 0, so the recursion stops before the root.
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash)))
        return false;
    // EEXIST covers a folder that another process made since the stat call.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace kivrel
