#pragma once

#include "platform/Bundles.h"

namespace kivrel {

/// Bundles on disk: the program's bundle is the folder three levels above its
/// executable (KivrelAgent.app/Contents/MacOS/KivrelAgent); information dictionaries are
/// the bundles' Contents/Info.plist.
class LinuxBundles : public Bundles {
public:
    /// `executable` empty means the running program (/proc/self/exe).
    explicit LinuxBundles(std::string executable = {});

    std::string mainBundlePath() override;
    bool fileExists(const std::string& path) override;
    Value::Dictionary infoDictionary(const std::string& bundlePath) override;

private:
    std::string executable_;
};

}  // namespace kivrel
