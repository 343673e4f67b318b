/*
 * Turns a pane's path into the command that starts the settings host, preferring an executable in
 * the same installation.
 */
#include "linux/HostProgram.h"

#include <unistd.h>

#include "base/PathNames.h"

namespace kivrel {

std::string HostProgram::locate(const std::string& panePath) {
    // Four components off /usr/share/kivrel/PreferencePanes/X leave /usr.
    const std::string prefix = PathNames::removeLastComponents(panePath, 4);
    const std::string beside = (prefix == "/" ? "" : prefix) + "/bin/" + kName;
    if (!prefix.empty() && ::access(beside.c_str(), X_OK) == 0) return beside;
    return kName;
}

}  // namespace kivrel
