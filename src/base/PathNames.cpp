/*
 * Splits paths by searching for the last slash or dot, without touching the file system.
 */
#include "base/PathNames.h"

namespace kivrel {

std::string PathNames::removeLastComponents(std::string path, int n) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Trailing slashes are gone by now, so "/a/b/" with n = 1 gives "/a". Once the path is "/",
    // further rounds leave it there; "a/b" with n = 2 runs out of slashes and gives an empty path.
    for (int i = 0; i < n; ++i) {
        auto slash = path.find_last_of('/');
        if (slash == std::string::npos) return {};
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    return path;
}

std::string PathNames::lastComponent(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path directly under the root, such as "/a", also gives an empty string.
std::string PathNames::parentFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string PathNames::removeExtension(const std::string& name) {
    // The dot of ".profile" or of the folder in "a.b/c" starts no extension.
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || name.find('/', dot) != std::string::npos)
        return name;
    return name.substr(0, dot);
}

}  // namespace kivrel
