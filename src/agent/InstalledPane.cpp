/*
 * Accepts a pane path only if it is non-empty, exists, and its direct parent folder has exactly
 * the expected name.
 */
#include "agent/InstalledPane.h"

#include "base/PathNames.h"

namespace kivrel {

namespace {

constexpr char kPaneFolderName[] = "PreferencePanes";

}  // namespace

bool InstalledPane::at(const std::string& pane, Bundles& bundles) {
    if (pane.empty() || !bundles.fileExists(pane)) return false;
    return PathNames::lastComponent(PathNames::parentFolder(pane)) == kPaneFolderName;
}

}  // namespace kivrel
