/*
 * Simulates bundles on disk with a set of existing paths and one default information dictionary,
 * over which the changes made for a bundle path are laid at each request.
 */
#include "sim/SimBundles.h"

namespace kivrel {

SimBundles::SimBundles() {
    setMainBundlePath(std::string(kInstalledPane) + "/Contents/Resources/KivrelAgent.app",
                      kInstalledPane);
}

void SimBundles::setMainBundlePath(const std::string& path, const std::string& existingPane) {
    mainBundle_ = path;
    // Replaces the whole set, so files added earlier are gone; add further ones after this call.
    files_ = {path, existingPane};
}

void SimBundles::setInfoValue(const std::string& bundlePath, const std::string& key,
                              const Value& value) {
    changed_[bundlePath][key] = value;
}

Value::Dictionary SimBundles::infoDictionary(const std::string& bundlePath) {
    // A path not on the simulated disk gives an empty dictionary, even if values were set for it.
    if (!fileExists(bundlePath)) return {};
    Value::Dictionary info{{"CFBundleVersion", Value::string("1")},
                           {"CFBundleIdentifier", Value::string("org.kivrel.KivrelAgent")},
                           {"CFBundleDisplayName", Value::string("Kivrel")},
                           {"CFBundleExecutable", Value::string("KivrelAgent")},
                           {"CFBundleHelpBookName", Value::string("Kivrel Help")},
                           {"TBXFeedbackPage", Value::string("http://localhost/kivrel/feedback")}};
    // Changes win over the defaults: with CFBundleVersion set to "2" for this path, "2" replaces
    // "1" and the other entries stay.
    if (auto it = changed_.find(bundlePath); it != changed_.end())
        for (const auto& [key, value] : it->second) info[key] = value;
    return info;
}

}  // namespace kivrel
