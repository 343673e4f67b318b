#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/DomainCache.h"
#include "platform/Preferences.h"

namespace kivrel {

/// Preferences kept as one XML property list per domain in a folder of the user's
/// ($XDG_CONFIG_HOME/kivrel, by default ~/.config/kivrel).
///
/// Two processes share a domain file. Synchronising writes only the keys this
/// process changed over what is on disk, under a lock on the domain, by writing a
/// temporary file and renaming it over the old one, then takes the result as what it
/// reads. A file that cannot be parsed is moved aside under a timestamped name and
/// reported once; the domain then starts empty, so no user's file is ever overwritten.
/// Files are private to the user (0600, folder 0700).
class FilePreferences : public Preferences {
public:
    using Reporter = std::function<void(const std::string&)>;

    /// `folder` empty means the default folder; `report` receives problems worth telling
    /// the user (by default they go to standard error).
    explicit FilePreferences(std::string folder = {}, Reporter report = {});

    /// $XDG_CONFIG_HOME/kivrel, or ~/.config/kivrel.
    static std::string defaultFolder();
    /// Domain names become file names: letters, digits, '.', '_' and '-', not starting with '.'.
    static bool isValidDomainName(const std::string& domain);
    /// The values of a domain file's text; nothing when it is no property list holding
    /// a dictionary, or one nested too deep to read safely.
    static std::optional<Value::Dictionary> parseDomainFile(const std::string& text);

    Status synchronize(const std::string& domain) override;
    std::optional<Value> copyValue(const std::string& key, const std::string& domain) override;
    void setValue(const std::string& key, const std::optional<Value>& value,
                  const std::string& domain) override;
    Value::Dictionary copyDomain(const std::string& domain) override;
    void setDomain(const std::string& domain, const Value::Dictionary& values) override;

    /// The domains that have a file, sorted by name.
    std::vector<std::string> domainNames() const;
    /// Whether the domain has a file.
    bool domainExists(const std::string& domain) const;
    /// Deletes the domain's file and forgets this process's changes of it.
    Status removeDomain(const std::string& domain);

    const std::string& folder() const { return folder_; }
    std::string pathForDomain(const std::string& domain) const;

private:
    /// What identifies one version of a file; any change means another process wrote it.
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Stamp& o) const;
    };
    struct Domain {
        DomainCache cache;
        Stamp stamp;
    };

    Domain& domain(const std::string& name);
    Status refresh(const std::string& name, Domain& d);
    Status commit(const std::string& name, Domain& d);
    Status ensureFolder() const;
    Stamp stampOf(const std::string& path) const;
    /// Reads the domain's file; a file that cannot be parsed is moved aside when
    /// `mayMoveAside` (the caller holds the lock), else reported as not read.
    Status readStored(const std::string& name, bool mayMoveAside, Value::Dictionary& out,
                      bool& unparsable);
    Status moveAside(const std::string& path);
    Status writeAtomically(const std::string& name, const Value::Dictionary& values);

    std::string folder_;
    Reporter report_;

    /// Deletes the temporary files of writers of the domain that ended mid-write; the
    /// caller holds the domain's lock.
    void removeLeftoverTemporaryFiles(const std::string& name) const;
    std::map<std::string, Domain> domains_;
};

}  // namespace kivrel
