#pragma once

#include <string>

namespace kivrel {

/// Desktop Entry files (the freedesktop.org format of .desktop files).
struct DesktopEntry {
    /// An argument of an Exec line quoted as the format asks: in double quotes, with
    /// `"`, `` ` ``, `$` and `\` escaped by a backslash, and `%` doubled.
    static std::string quoteExecArgument(const std::string& argument);
    /// A value escaped for a string key (backslash, newline, tab, carriage return).
    static std::string escapeValue(const std::string& value);
};

}  // namespace kivrel
