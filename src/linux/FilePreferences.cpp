/*
 * Keeps each settings domain in a property list file of its own, with a cache in memory in front
 * of it. Getters and setters work on the cache, which is loaded at first use; synchronize then
 * either commits pending changes or rereads a file whose stamp has changed. A commit reads, merges
 * and writes under the domain's lock file, and replaces the settings file by a rename, so readers
 * need no lock. A file that cannot be understood is renamed rather than overwritten, and that too
 * happens under the lock.
 */
#include "linux/FilePreferences.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "linux/FileLock.h"
#include "linux/PlistNode.h"
#include "linux/UserFolders.h"

namespace kivrel {

namespace {

const char kSuffix[] = ".plist";

std::string errnoText() {
    return std::strerror(errno);
}

/// Creates a folder and its missing parents, each private to the user.

// Settings files are small; anything larger than this is no settings file of ours.
constexpr off_t kMaxSettingsFileSize = 8 * 1024 * 1024;
// Deeper nesting than this is no settings of ours either, and would exhaust the stack
// of the recursive readers.
constexpr int kMaxNesting = 256;

/// Reads a settings file. A path that is not a regular file (a FIFO, a device, a
/// folder, also behind a symbolic link) or that is too large is refused with EINVAL,
/// without blocking or reading it.
bool readWholeFile(const std::string& path, std::string& out) {
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. The type is checked on the open descriptor, so what is
    // checked is also what is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSettingsFileSize) {
        ::close(fd);
        // Set after the close, which may change errno. readStored takes EINVAL as the sign that
        // this is no settings file.
        errno = EINVAL;
        return false;
    }
    out.clear();
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
        if (static_cast<off_t>(out.size()) > kMaxSettingsFileSize) {  // grew while read
            ::close(fd);
            errno = EINVAL;
            return false;
        }
    }
    ::close(fd);
    return true;
}

/// Whether the property list's arrays and dictionaries nest deeper than `limit`,
/// judged from its tags before any parser sees it.
bool nestsDeeperThan(const std::string& xml, int limit) {
    // Counts open containers while going from one '<' to the next. With a limit of 1, a dict
    // holding an array reaches depth 2 and is refused, while a dict holding a self-closing array
    // stays at 1.
    int depth = 0;
    for (std::size_t i = xml.find('<'); i != std::string::npos; i = xml.find('<', i + 1)) {
        const bool closing = xml.compare(i + 1, 1, "/") == 0;
        // The tag's name starts one character after '<', or two in a closing tag.
        const std::size_t name = i + (closing ? 2 : 1);
        const bool container =
            xml.compare(name, 5, "array") == 0 || xml.compare(name, 4, "dict") == 0;
        if (!container) continue;
        const std::size_t end = xml.find('>', name);
        if (end == std::string::npos) return false;  // the parser will refuse it
        if (closing) {
            --depth;
        } else if (xml[end - 1] != '/' && ++depth > limit) {
            return true;
        }
    }
    return false;
}

// One write may take just part of the text, so it goes on from `done` until all of it is written.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Local time as year, month and day, a dash, then hours, minutes and seconds: 15 characters.
std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

// A file replaced by a rename shows in the inode, one written in place in its size or times. The
// times are compared down to the nanosecond, since two saves can fall within one second.
bool FilePreferences::Stamp::operator==(const Stamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
}

// An empty folder means the default one, and without a reporter messages go to standard error.
FilePreferences::FilePreferences(std::string folder, Reporter report)
    : folder_(folder.empty() ? defaultFolder() : std::move(folder)), report_(std::move(report)) {
    if (!report_)
        report_ = [](const std::string& text) { std::cerr << "kivrel: " << text << "\n"; };
}

std::string FilePreferences::defaultFolder() {
    return UserFolders::configHome() + "/kivrel";
}

// The name becomes part of a file name, so a slash is refused. So is a leading dot, which marks
// the lock and temporary files beside the settings. With 200 characters at most, the longest
// temporary name has 1 + 200 + 7 + 6 = 214.
bool FilePreferences::isValidDomainName(const std::string& domain) {
    if (domain.empty() || domain.size() > 200 || domain.front() == '.') return false;
    return std::all_of(domain.begin(), domain.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

std::string FilePreferences::pathForDomain(const std::string& domain) const {
    return folder_ + "/" + domain + kSuffix;
}

// A failed stat, whatever the reason, gives a stamp that says the file does not exist. stat
// follows symbolic links, so the stamp is that of the link's target.
FilePreferences::Stamp FilePreferences::stampOf(const std::string& path) const {
    struct stat st;
    Stamp s;
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    return s;
}

// Loads the domain at its first use and drops the status, so getters report no error. Once the
// cache is loaded, later calls do not look at the disk; a change made by another process shows
// after synchronize.
FilePreferences::Domain& FilePreferences::domain(const std::string& name) {
    Domain& d = domains_[name];
    if (!d.cache.loaded()) refresh(name, d);
    return d;
}

// Tells three cases apart. A missing file is a success with no values; a file that could not be
// read is a failure and stays where it is; one that is no settings file sets `unparsable`.
Status FilePreferences::readStored(const std::string& name, bool mayMoveAside,
                                   Value::Dictionary& out, bool& unparsable) {
    out.clear();
    unparsable = false;
    std::string path = pathForDomain(name);
    std::string xml;
    std::optional<Value::Dictionary> values;
    if (!readWholeFile(path, xml)) {
        if (errno == ENOENT) return Status::success();
        if (errno != EINVAL) return Status::failure("cannot read " + path + ": " + errnoText());
        // Not a regular file, or too large: no settings file, and kept aside as one.
    } else {
        values = parseDomainFile(xml);
    }
    if (values) {
        out = std::move(*values);
        return Status::success();
    }
    unparsable = true;
    // Still a success: the caller learns of the bad file from `unparsable` and can come back with
    // the lock held.
    if (!mayMoveAside) return Status::success();
    return moveAside(path);
}

std::optional<Value::Dictionary> FilePreferences::parseDomainFile(const std::string& text) {
    // Must come before the parse, whose recursion the limit is there to bound.
    if (nestsDeeperThan(text, kMaxNesting)) return std::nullopt;
    std::optional<Value> value = PlistNode::fromXml(text).toValue();
    // A well-formed list whose top value is an array or a string, say, is refused as well.
    if (!value || !value->asDictionary()) return std::nullopt;
    return *value->asDictionary();
}

Status FilePreferences::moveAside(const std::string& path) {
    std::string aside = path + ".unreadable-" + timestamp();
    // A rename replaces an existing target without a word, so a free name is looked for first. A
    // second file put aside within the same second gets "-2" at its end.
    for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n)
        aside = path + ".unreadable-" + timestamp() + "-" + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) != 0)
        return Status::failure("cannot move the unreadable settings file " + path +
                               " aside: " + errnoText());
    report_("the settings file " + path + " could not be read; it was kept as " + aside +
            " and the settings start empty");
    return Status::success();
}

Status FilePreferences::refresh(const std::string& name, Domain& d) {
    if (!isValidDomainName(name)) {
        // An invalid name gets an empty cache and no file is touched. Values set under it stay in
        // memory, since synchronize refuses the name before it would commit.
        d.cache.reset({});
        return Status::failure("invalid domain name \"" + name + "\"");
    }
    // Taken before the read: if the file is replaced in between, the stamp kept is the older one
    // and the next refresh reads again. Taken afterwards, it would hide that change.
    Stamp now = stampOf(pathForDomain(name));
    if (d.cache.loaded() && now == d.stamp) return Status::success();

    Value::Dictionary stored;
    bool unparsable = false;
    Status read = readStored(name, false, stored, unparsable);
    if (unparsable) {
        // Only a lock holder may move a file aside: another process may be replacing it.
        FileLock lock(folder_ + "/." + name + ".lock");
        if (!lock.status()) return lock.status();
        // Read once more under the lock, because another process may have put a good file in place
        // since the first look. In that case nothing is moved.
        read = readStored(name, true, stored, unparsable);
        // Moving the file aside changed what is at the path, so the earlier stamp no longer fits.
        now = stampOf(pathForDomain(name));
    }
    if (!read) {
        // Nothing was read: answer from what is known and try again next time.
        if (!d.cache.loaded()) d.cache.rebase({});
        return read;
    }
    d.cache.rebase(std::move(stored));
    d.stamp = now;
    return Status::success();
}

Status FilePreferences::ensureFolder() const {
    if (UserFolders::makeFolders(folder_)) return Status::success();
    return Status::failure("cannot create the settings folder " + folder_ + ": " + errnoText());
}

// The new text goes to a temporary file in the same folder, because a rename is atomic just within
// one file system. It is synced before the rename, so that a power loss does not leave the
// settings name on a half-written file.
Status FilePreferences::writeAtomically(const std::string& name, const Value::Dictionary& values) {
    std::string path = pathForDomain(name);
    std::string xml = PlistNode::fromValue(Value::dictionary(values)).toXml();
    std::string temp = folder_ + "/." + name + ".plist.XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return Status::failure("cannot create a file in " + folder_ + ": " + errnoText());
    // The chain stops at the first step that fails, so errno still belongs to that step when its
    // text is taken.
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, xml) && ::fsync(fd) == 0;
    std::string error = ok ? std::string() : errnoText();
    // close can report a write error too, but it must not replace the text of an earlier one.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errnoText();
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errnoText();
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return Status::failure("cannot write " + path + ": " + error);
    }
    // Makes the rename itself last through a power loss. A failure here is passed over, as the new
    // file is already in place.
    int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Status::success();
}

// The folder comes first because the lock file lives in it. The lock is held from the read to the
// write, so two processes that save at once take turns and neither works from a file the other is
// about to replace.
Status FilePreferences::commit(const std::string& name, Domain& d) {
    if (Status folder = ensureFolder(); !folder) return folder;
    FileLock lock(folder_ + "/." + name + ".lock");
    if (!lock.status()) return lock.status();

    Value::Dictionary stored;
    bool unparsable = false;
    // Read from the disk again even though the cache is loaded, so that the merge starts from what
    // other processes have saved since.
    if (Status read = readStored(name, true, stored, unparsable); !read) return read;
    Value::Dictionary merged = d.cache.mergedOver(stored);
    removeLeftoverTemporaryFiles(name);
    // Unsaved changes stay pending when the write fails, so nothing is lost.
    if (Status written = writeAtomically(name, merged); !written) return written;
    d.cache.reset(std::move(merged));
    // Taken with the lock still held, so the next refresh takes our own write as known and does
    // not reread it.
    d.stamp = stampOf(pathForDomain(name));
    return Status::success();
}

// Pending changes lead to a commit, which also picks up what others saved; without any, the file
// is read again if its stamp differs.
Status FilePreferences::synchronize(const std::string& name) {
    if (!isValidDomainName(name)) return Status::failure("invalid domain name \"" + name + "\"");
    Domain& d = domains_[name];
    if (d.cache.hasChanges()) return commit(name, d);
    return refresh(name, d);
}

std::optional<Value> FilePreferences::copyValue(const std::string& key, const std::string& name) {
    return domain(name).cache.value(key);
}

// Changes the cache alone; the file follows at the next synchronize.
void FilePreferences::setValue(const std::string& key, const std::optional<Value>& value,
                               const std::string& name) {
    domain(name).cache.set(key, value);
}

Value::Dictionary FilePreferences::copyDomain(const std::string& name) {
    return domain(name).cache.values();
}

void FilePreferences::setDomain(const std::string& name, const Value::Dictionary& values) {
    domain(name).cache.replaceAll(values);
}

void FilePreferences::removeLeftoverTemporaryFiles(const std::string& name) const {
    // Writers of a domain write its temporary file only while they hold its lock: one
    // found by the lock's holder was left by a writer that ended mid-write.
    const std::string prefix = "." + name + ".plist.";
    // For the domain "a.b" the prefix ".a.b.plist." has 11 characters, so a temporary name has 17.
    const std::size_t length = prefix.size() + 6;  // mkstemp's six characters
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        if (file.size() == length && file.compare(0, prefix.size(), prefix) == 0)
            ::unlink((folder_ + "/" + file).c_str());
    }
    ::closedir(dir);
}

std::vector<std::string> FilePreferences::domainNames() const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return names;
    const size_t suffix = sizeof kSuffix - 1;
    while (dirent* entry = ::readdir(dir)) {
        std::string file = entry->d_name;
        // Lock files and files put aside have other endings and drop out here, as does a file
        // called just ".plist", which would give an empty name.
        if (file.size() <= suffix || file.compare(file.size() - suffix, suffix, kSuffix) != 0)
            continue;
        std::string name = file.substr(0, file.size() - suffix);
        if (isValidDomainName(name)) names.push_back(name);
    }
    ::closedir(dir);
    // readdir gives the entries in no particular order.
    std::sort(names.begin(), names.end());
    return names;
}

// Asks the disk and not the cache, so a domain with values not yet saved does not exist here.
bool FilePreferences::domainExists(const std::string& name) const {
    return isValidDomainName(name) && stampOf(pathForDomain(name)).exists;
}

Status FilePreferences::removeDomain(const std::string& name) {
    if (!isValidDomainName(name)) return Status::failure("invalid domain name \"" + name + "\"");
    // Pending changes go with the cache entry; otherwise a later synchronize would write the
    // domain back.
    domains_.erase(name);
    // Returns before the lock is taken, so removing an unknown domain creates no lock file and
    // works without the folder.
    if (!stampOf(pathForDomain(name)).exists) return Status::success();
    FileLock lock(folder_ + "/." + name + ".lock");
    if (!lock.status()) return lock.status();
    std::string path = pathForDomain(name);
    // ENOENT means that another process deleted the file between the check and the lock, which is
    // the result wanted.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Status::failure("cannot delete " + path + ": " + errnoText());
    return Status::success();
}

}  // namespace kivrel
