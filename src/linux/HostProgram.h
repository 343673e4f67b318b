#pragma once

#include <string>

namespace kivrel {

/// Where the settings host, kivrel-preferences, is installed.
struct HostProgram {
    static constexpr char kName[] = "kivrel-preferences";
    /// The host beside the pane's installation (PREFIX/bin for a pane in
    /// PREFIX/share/kivrel/PreferencePanes), else the name alone, to be found on PATH.
    static std::string locate(const std::string& panePath);
};

}  // namespace kivrel
