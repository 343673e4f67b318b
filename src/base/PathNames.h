#pragma once

#include <string>

namespace kivrel {

/// Path arithmetic on strings, as bundles and settings name files.
struct PathNames {
    /// The path with its last `n` components removed; "/" stays "/", and a path with
    /// fewer components than that gives an empty path.
    static std::string removeLastComponents(std::string path, int n);
    /// The last component ("Kivrel.prefPane" of ".../PreferencePanes/Kivrel.prefPane").
    static std::string lastComponent(const std::string& path);
    /// The folder that holds the path; empty for a bare name.
    static std::string parentFolder(const std::string& path);
    /// The name without its extension ("KivrelAgent" of "KivrelAgent.app").
    static std::string removeExtension(const std::string& name);
};

}  // namespace kivrel
