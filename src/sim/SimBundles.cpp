#include "sim/SimBundles.h"

namespace kivrel {

SimBundles::SimBundles() {
    setMainBundlePath(std::string(kInstalledPane) + "/Contents/Resources/KivrelAgent.app",
                      kInstalledPane);
}

void SimBundles::setMainBundlePath(const std::string& path, const std::string& existingPane) {
    mainBundle_ = path;
    files_ = {path, existingPane};
}

Value::Dictionary SimBundles::infoDictionary(const std::string& bundlePath) {
    if (!fileExists(bundlePath)) return {};
    return {{"CFBundleVersion", Value::string("1")},
            {"CFBundleHelpBookName", Value::string("Kivrel Help")},
            {"TBXFeedbackPage", Value::string("http://localhost/kivrel/feedback")}};
}

}  // namespace kivrel
