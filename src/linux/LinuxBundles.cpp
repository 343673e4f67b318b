/*
 * Finds the bundle a program lies in and reads bundles' information dictionaries. The executable's
 * path is settled once, in the constructor, and mainBundlePath only shortens that string. A
 * missing, unparsable or non-dictionary Info.plist gives an empty dictionary, so callers cannot
 * tell these cases apart.
 */
#include "linux/LinuxBundles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/PathNames.h"
#include "linux/PlistNode.h"

namespace kivrel {

LinuxBundles::LinuxBundles(std::string executable) : executable_(std::move(executable)) {
    if (executable_.empty()) {
        char buffer[4096];
        ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        // readlink adds no terminating NUL, so the count bounds the string; on failure the path
        // stays empty.
        if (n > 0) executable_.assign(buffer, static_cast<std::size_t>(n));
    }
}

std::string LinuxBundles::mainBundlePath() {
    // .../KivrelAgent.app/Contents/MacOS/KivrelAgent
    return PathNames::removeLastComponents(executable_, 3);
}

bool LinuxBundles::fileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

Value::Dictionary LinuxBundles::infoDictionary(const std::string& bundlePath) {
    std::ifstream in(bundlePath + "/Contents/Info.plist");
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    std::optional<Value> value = PlistNode::fromXml(text.str()).toValue();
    if (!value || !value->asDictionary()) return {};
    return *value->asDictionary();
}

}  // namespace kivrel
