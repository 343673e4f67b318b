/*
 * Opens the lock file, creating it when missing, and blocks until the exclusive lock is held or
 * fails.
 */
#include "linux/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kivrel {

FileLock::FileLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        status_ = Status::failure("cannot open lock file " + path + ": " + std::strerror(errno));
        return;
    }
    int rc;
    // A signal may interrupt the wait, which then starts again; other errors end up in the status.
    do {
        rc = ::flock(fd_, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) status_ = Status::failure("cannot lock " + path + ": " + std::strerror(errno));
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace kivrel
