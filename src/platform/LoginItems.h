#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kivrel {

/// One entry of the session's login items: what it is called and what it starts.
struct LoginItem {
    /// The entry's name as the session shows it, with its file extension.
    std::string displayName;
    std::string path;
};

/// The programs the session starts at login.
class LoginItems {
public:
    virtual ~LoginItems() = default;
    /// The entries as they are now; nothing when the list cannot be opened.
    virtual std::optional<std::vector<LoginItem>> snapshot() = 0;
    /// Adds the program at that path (a bundle) at the end of the list; an entry for it
    /// that exists already is replaced. False when the list cannot be written.
    virtual bool insertLast(const std::string& path) = 0;
    /// Removes the entry; false when it could not be removed.
    virtual bool remove(const LoginItem& item) = 0;
};

}  // namespace kivrel
