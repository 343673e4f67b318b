#pragma once

#include <string>

#include "platform/Bundles.h"

namespace kivrel {

/// Whether the agent runs from an installed preference pane: the pane bundle found three
/// levels above the agent's own bundle exists and lies in a folder named
/// "PreferencePanes" (as `cmake --install` and the package lay it out). An agent started
/// from its build folder is no installed one: it activates nothing, adds no login item
/// and opens no pane.
class InstalledPane {
public:
    static bool at(const std::string& panePath, Bundles& bundles);
};

}  // namespace kivrel
