/*
 * Replaces files whole, so that a reader of the path finds either the old content or the new, and
 * reads them back whole. Failures come back as false or nothing.
 */
#include "linux/LocalFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kivrel {

namespace {

/// The mode a new file gets from open(2) with 0666: the process's umask taken off.
mode_t createdFileMode() {
    // umask can only be read by setting it, hence the second call to restore it. A mask of 0022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool LocalFiles::write(const std::string& path, const void* data, std::size_t size,
                       std::optional<unsigned> mode) {
    struct stat existing {};
    // The mask 07777 drops the file type from st_mode: 0100644 becomes 0644.
    const mode_t chosen = mode                                   ? static_cast<mode_t>(*mode)
                          : ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                 : createdFileMode();
    // In the target's own folder, the rename stays within one file system, as it must.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    ::fchmod(fd, chosen);
    std::size_t written = 0;
    const char* bytes = static_cast<const char*>(data);
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        // An interrupted write has stored nothing and is repeated; a short one continues from the
        // new offset.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // Syncing before the rename keeps the new name from pointing at data not yet on disk.
    const bool ok = written == size && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string LocalFiles::homeFolder() {
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? home : "/";
}

std::optional<std::string> LocalFiles::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

}  // namespace kivrel
