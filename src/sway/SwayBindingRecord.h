#pragma once

#include <string>
#include <vector>

namespace kivrel {

/// The key bindings an agent has installed in one sway, written down in the runtime
/// folder while they are there, so that none outlives an agent that was killed: the next
/// agent on that sway takes back what the record names before it binds its own. One file
/// per sway socket, `$XDG_RUNTIME_DIR/kivrel/sway-<socket's name>.bindings`, one command
/// that takes a binding back per line; no file when the agent has none installed.
class SwayBindingRecord {
public:
    /// The record of the sway listening on `socket`.
    static SwayBindingRecord forSocket(const std::string& socket);
    explicit SwayBindingRecord(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    /// The commands written down; none when there is no record.
    std::vector<std::string> read() const;
    /// Writes the commands down (replacing the record at once), or removes the record
    /// when there are none. False when the file cannot be written.
    bool write(const std::vector<std::string>& unbindings) const;
    void remove() const;

private:
    std::string path_;
};

}  // namespace kivrel
