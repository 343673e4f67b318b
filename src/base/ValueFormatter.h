#pragma once

#include <ostream>
#include <string>

#include "base/Value.h"

namespace kivrel {

/// Writes values in the old-style property-list text that users know from the
/// `defaults` command:
///
///     {
///         AnimateOverlay = 0;
///         moveUpHotKey =     {
///             keycode = 12;
///         };
///     }
class ValueFormatter {
public:
    static std::string format(const Value& value, int indent = 0);
    /// A string, quoted and escaped when it holds anything but plain word characters.
    static std::string quoted(const std::string& text);
    /// "YYYY-MM-DD HH:MM:SS +0000" in UTC.
    static std::string formatDate(Value::Date date);
};

/// Writes the value as `ValueFormatter::format` does (test failures print values so).
std::ostream& operator<<(std::ostream& out, const Value& value);

}  // namespace kivrel
