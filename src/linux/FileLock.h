#pragma once

#include <string>

#include "base/Status.h"

namespace kivrel {

/// An exclusive advisory lock (flock) on a lock file, held for the object's life.
/// The lock file is created private to the user and never removed, so every process
/// locks the same file.
class FileLock {
public:
    /// Takes the lock, waiting for another holder to let go; check `status()`.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    const Status& status() const { return status_; }

private:
    int fd_ = -1;
    Status status_ = Status::success();
};

}  // namespace kivrel
