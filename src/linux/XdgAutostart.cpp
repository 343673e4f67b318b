#include "linux/XdgAutostart.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "base/PathNames.h"
#include "linux/DesktopEntry.h"
#include "linux/LocalFiles.h"
#include "linux/UserFolders.h"

namespace kivrel {

namespace {

constexpr char kExtension[] = ".desktop";

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

/// The program a bundle starts: .../Name.app/Contents/MacOS/Name; anything else is the
/// program itself.
std::string programOf(const std::string& path) {
    if (!endsWith(path, ".app")) return path;
    const std::string name = PathNames::removeExtension(PathNames::lastComponent(path));
    return path + "/Contents/MacOS/" + name;
}

/// The Exec line's program, unquoted, for showing where an entry points.
std::string execOf(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Exec=", 0) == 0) return line.substr(5);
    return {};
}

}  // namespace

XdgAutostart::XdgAutostart(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) folder_ = UserFolders::configHome() + "/autostart";
}

std::optional<std::vector<LoginItem>> XdgAutostart::snapshot() {
    // A folder not there yet is an empty list that the first entry creates.
    if (!UserFolders::makeFolders(folder_)) return std::nullopt;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return std::nullopt;
    std::vector<LoginItem> items;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.' || !endsWith(name, kExtension)) continue;
        items.push_back({name, execOf(folder_ + "/" + name)});
    }
    ::closedir(dir);
    return items;
}

bool XdgAutostart::insertLast(const std::string& path) {
    if (!UserFolders::makeFolders(folder_)) return false;
    const std::string name = PathNames::removeExtension(PathNames::lastComponent(path));
    if (name.empty() || name == "." || name == "..") return false;
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" +
        DesktopEntry::escapeValue(name) +
        "\n"
        "Exec=" +
        DesktopEntry::quoteExecArgument(programOf(path)) +
        "\n"
        // Once the program is removed (a package taken off) the session skips the entry
        // instead of failing on it at every login.
        "TryExec=" +
        DesktopEntry::escapeValue(programOf(path)) +
        "\n"
        "X-GNOME-Autostart-enabled=true\n"
        "NoDisplay=true\n";
    return LocalFiles::write(folder_ + "/" + name + kExtension, entry);
}

bool XdgAutostart::remove(const LoginItem& item) {
    if (item.displayName.find('/') != std::string::npos || item.displayName.empty() ||
        item.displayName[0] == '.')
        return false;
    return ::unlink((folder_ + "/" + item.displayName).c_str()) == 0;
}

}  // namespace kivrel
