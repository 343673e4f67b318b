#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "base/Status.h"
#include "platform/Preferences.h"
#include "sim/SimDesktop.h"

namespace kivrel {

/// A desktop described in JSON, as bug reports and regression tests give it:
///
///     {
///       "mainScreenHeight": 900,
///       "screens": [[0, 0, 1440, 900]],
///       "settings": {"HorizontalSortOrder": "FirstSelected"},
///       "windows": [{"number": 11, "pid": 501, "owner": "Terminal", "title": "shell",
///                    "bounds": [100, 200, 500, 300], "layer": 0, "sharing": 1}]
///     }
///
/// `windows` is the system's list, front to back, bounds in the top-left-origin space;
/// `screens` are frames in Kivrel's bottom-left-origin space; `settings` are values of
/// the settings domain.
class DesktopDocument {
public:
    /// Fills the desktop and the settings from the JSON text. On failure the status
    /// names the problem ("windows[2].bounds: expected four numbers").
    static Status load(const std::string& json, SimDesktop& desktop, Preferences& settings);
    /// The same from a parsed document.
    static Status load(const nlohmann::json& document, SimDesktop& desktop, Preferences& settings);
    static Status loadFile(const std::string& path, SimDesktop& desktop, Preferences& settings);

    /// The deepest nesting of arrays and objects a document may have.
    static constexpr int kMaxNesting = 64;
    /// Parses a JSON document of the tools; on failure the status says why (not JSON,
    /// or nested deeper than kMaxNesting). Parsing takes no recursion of the input's depth.
    static Status parse(const std::string& text, const std::string& what, nlohmann::json& out);
    /// How deep the arrays and objects of a JSON text nest (brackets in strings aside).
    static int nestingOf(const std::string& text);
};

}  // namespace kivrel
