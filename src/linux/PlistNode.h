#pragma once

#include <plist/plist.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/Value.h"

namespace kivrel {

/// Owns one libplist node (and the tree below it) and frees it on destruction.
/// Converts between our values and the property-list format through libplist's
/// C API; its C++ wrapper in Debian 12 cannot be trusted with dates and arrays.
class PlistNode {
public:
    PlistNode() = default;
    explicit PlistNode(plist_t node) : node_(node) {}
    ~PlistNode();
    PlistNode(PlistNode&& other) noexcept : node_(other.release()) {}
    PlistNode& operator=(PlistNode&& other) noexcept;
    PlistNode(const PlistNode&) = delete;
    PlistNode& operator=(const PlistNode&) = delete;

    /// Parses an XML property list; an empty node when the text is not one.
    static PlistNode fromXml(std::string_view xml);
    static PlistNode fromValue(const Value& value);

    std::string toXml() const;
    /// The node as a value; nothing for node types that settings never hold (UIDs).
    std::optional<Value> toValue() const;

    plist_t get() const { return node_; }
    plist_t release();
    explicit operator bool() const { return node_ != nullptr; }

private:
    plist_t node_ = nullptr;
};

}  // namespace kivrel
