/*
 * Escapes text for .desktop files in two layers, first the quoting of an Exec argument and then
 * the escaping of string values.
 */
#include "linux/DesktopEntry.h"

namespace kivrel {

// The order matters: a$b is first quoted as "a\$b", then the value escaping makes it "a\\$b". A
// single backslash in the argument thus ends up as four.
std::string DesktopEntry::quoteExecArgument(const std::string& argument) {
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    // The whole line is a string value too: its backslashes are escaped once more.
    return escapeValue(out + "\"");
}

std::string DesktopEntry::escapeValue(const std::string& value) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace kivrel
