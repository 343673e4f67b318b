#include "linux/LinuxBundles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "linux/PlistNode.h"

namespace kivrel {

namespace {

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

LinuxBundles::LinuxBundles(std::string executable) : executable_(std::move(executable)) {
    if (executable_.empty()) {
        char buffer[4096];
        ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n > 0) executable_.assign(buffer, static_cast<std::size_t>(n));
    }
}

std::string LinuxBundles::mainBundlePath() {
    return parentOf(parentOf(parentOf(executable_)));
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
