#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/Bundles.h"

namespace kivrel {

/// The agent's bundle on the simulated disk: by default installed inside the pane, in
/// the user's PreferencePanes folder. Every bundle answers the same information
/// dictionary (build 1, the product's help book and pages) unless a test changes it.
class SimBundles : public Bundles {
public:
    static constexpr char kInstalledPane[] =
        "/home/user/.local/share/kivrel/PreferencePanes/Kivrel.prefPane";

    SimBundles();
    /// Runs the agent from another bundle path; the files there exist.
    void setMainBundlePath(const std::string& path, const std::string& existingPane);
    /// Puts a file on the simulated disk (the pane's launcher, say).
    void addFile(const std::string& path) { files_.insert(path); }
    /// Changes one entry of a bundle's information dictionary as it is on disk now.
    void setInfoValue(const std::string& bundlePath, const std::string& key, const Value& value);

    std::string mainBundlePath() override { return mainBundle_; }
    bool fileExists(const std::string& path) override { return files_.count(path) != 0; }
    Value::Dictionary infoDictionary(const std::string& bundlePath) override;

private:
    std::string mainBundle_;
    std::set<std::string> files_;
    std::map<std::string, Value::Dictionary> changed_;
};

}  // namespace kivrel
