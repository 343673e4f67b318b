#pragma once

#include "base/Value.h"

namespace kivrel {

/// A stored value read the way the platform's number and string classes answer
/// `boolValue` and `floatValue`, for settings that a reader takes "as a boolean" or "as
/// a number" whatever their type.
class ValueConversions {
public:
    /// Booleans as they are; numbers are true when not 0; strings are true when they start
    /// (after white space, a sign and zeros) with Y, y, T, t or a digit 1 to 9; others false.
    static bool boolValue(const Value& value);
    /// Numbers as they are; strings by their leading decimal number; others 0.
    static float floatValue(const Value& value);
    /// The string stored under the key; empty when the key is absent or not a string.
    static std::string stringFor(const Value::Dictionary& values, const std::string& key);
};

}  // namespace kivrel
