#pragma once

#include <string>

namespace kivrel {

/// The user's folders as the XDG base directories name them.
struct UserFolders {
    /// $XDG_CONFIG_HOME, else ~/.config (an unset or relative variable is ignored).
    static std::string configHome();
    /// $XDG_DATA_HOME, else ~/.local/share.
    static std::string dataHome();
    /// $XDG_STATE_HOME, else ~/.local/state.
    static std::string stateHome();
    /// Makes the folder and its parents (mode 0700 for those it makes); true when it is
    /// a folder now.
    static bool makeFolders(const std::string& path);
};

}  // namespace kivrel
