/*
 * Keeps a list of commands in a text file, one per line, with a file name derived from the sway
 * socket. Writing an empty list removes the file, and reading a file that does not exist gives an
 * empty list.
 */
#include "sway/SwayBindingRecord.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "linux/UserFolders.h"

namespace kivrel {

SwayBindingRecord SwayBindingRecord::forSocket(const std::string& socket) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder =
        (runtime && *runtime ? std::string(runtime) : "/run/user/" + std::to_string(::getuid())) +
        "/kivrel";
    // "/run/user/1000/sway.sock" gives "sway.sock"; without a slash, rfind() + 1 wraps to 0 and
    // the whole text is kept.
    std::string name = socket.substr(socket.rfind('/') + 1);
    for (char& c : name)
        if (c == '/' || c == '\n') c = '_';
    return SwayBindingRecord(folder + "/sway-" + name + ".bindings");
}

std::vector<std::string> SwayBindingRecord::read() const {
    std::vector<std::string> lines;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

bool SwayBindingRecord::write(const std::vector<std::string>& unbindings) const {
    if (unbindings.empty()) {
        remove();
        return true;
    }
    const std::string folder = path_.substr(0, path_.rfind('/'));
    if (!UserFolders::makeFolders(folder)) return false;
    // Written beside the record and then renamed over it, so a reader finds the old list or the
    // new one, not half of one.
    const std::string temporary = path_ + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& line : unbindings) out << line << '\n';
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path_.c_str()) == 0;
}

void SwayBindingRecord::remove() const {
    ::unlink(path_.c_str());
}

}  // namespace kivrel
