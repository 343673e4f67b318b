/*
 * Converts between property lists and Value, leaving the XML itself to libplist. Reading goes
 * through fromXml, which yields a PlistNode owning the parsed tree, and toValue, which walks that
 * tree; writing goes through fromValue and toXml. Text that gives no tree becomes an empty node,
 * from which toValue returns nothing and toXml an empty string. The values read are copies, so
 * they outlive the node they came from.
 */
#include "linux/PlistNode.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace kivrel {

namespace {

/// libplist hands out strings allocated with malloc; this frees them.
struct MallocString {
    char* text = nullptr;
    ~MallocString() { std::free(text); }
};

// Declared ahead because it and the two container readers below call each other, one level of
// recursion for each level of nesting.
std::optional<Value> valueOf(plist_t node);

std::optional<Value> dictionaryOf(plist_t node) {
    Value::Dictionary dict;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node, &it);
    if (!it) return Value::dictionary({});
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        // A null item marks the end of the iteration.
        if (!item) {
            std::free(key);
            break;
        }
        // The library allocates a new key for each entry; this frees it at the end of each pass,
        // after the insertion has copied it.
        MallocString owned{key};
        // An entry whose value cannot be read is left out, and the rest of the dictionary is kept.
        if (auto v = valueOf(item)) dict.insert_or_assign(key ? key : "", std::move(*v));
    }
    std::free(it);
    return Value::dictionary(std::move(dict));
}

std::optional<Value> arrayOf(plist_t node) {
    Value::Array array;
    uint32_t n = plist_array_get_size(node);
    array.reserve(n);
    // Unreadable items are skipped without a placeholder, so later ones move up: if the second of
    // three cannot be read, the third lands at index 1. The items still belong to the array and
    // are not freed here.
    for (uint32_t i = 0; i < n; ++i)
        if (auto v = valueOf(plist_array_get_item(node, i))) array.push_back(std::move(*v));
    return Value::array(std::move(array));
}

/// Whether an integer node that reads as negative was written as a negative number.
/// The library keeps every integer in 64 unsigned bits and remembers only for itself
/// whether one was written without a sign beyond the signed range (or beyond 64 bits,
/// where it keeps the largest number): its own XML of the node tells.
bool writtenNegative(plist_t node) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    // The node is a lone integer, so its XML has one integer element, and a minus sign right after
    // the tag settles the question.
    const bool negative =
        xml && std::string_view(xml, length).find("<integer>-") != std::string_view::npos;
    std::free(xml);
    return negative;
}

std::optional<Value> valueOf(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value::boolean(b != 0);
        }
        case PLIST_UINT: {
            // libplist keeps every integer as unsigned 64 bits; negative numbers come
            // back as their two's complement.
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // A number our 64 signed bits cannot hold is not read at all, rather than
            // read as another number.
            if (static_cast<int64_t>(u) < 0 && !writtenNegative(node)) return std::nullopt;
            return Value::integer(static_cast<int64_t>(u));
        }
        case PLIST_REAL: {
            double r = 0;
            plist_get_real_val(node, &r);
            return Value::real(r);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            // Taking the length from the library keeps any NUL bytes inside the string.
            return Value::string(std::string(s ? s : "", s ? length : 0));
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            const auto* begin = reinterpret_cast<const uint8_t*>(bytes);
            return Value::data(bytes ? Value::Data(begin, begin + length) : Value::Data{});
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return Value::date({sec + usec / 1e6});
        }
        case PLIST_DICT:
            return dictionaryOf(node);
        case PLIST_ARRAY:
            return arrayOf(node);
        default:
            return std::nullopt;
    }
}

plist_t nodeOf(const Value& value) {
    switch (value.type()) {
        case Value::Type::Boolean:
            return plist_new_bool(*value.asBoolean() ? 1 : 0);
        case Value::Type::Integer:
            return plist_new_uint(static_cast<uint64_t>(*value.asInteger()));
        case Value::Type::Real:
            return plist_new_real(*value.asNumber());
        case Value::Type::String:
            return plist_new_string(value.asString()->c_str());
        case Value::Type::Data: {
            const Value::Data& d = *value.asData();
            return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
        }
        case Value::Type::Date: {
            double s = value.asDate()->secondsSince2001;
            // Rounding down, not toward zero, keeps the microseconds positive before 2001: -1.25
            // becomes -2 seconds and 750000 microseconds, which add up to -1.25 again on reading.
            double whole = std::floor(s);
            // Dates beyond 32 bits of seconds are held at the nearest limit, since converting an
            // out-of-range double to an integer is undefined.
            if (whole > std::numeric_limits<int32_t>::max())
                whole = std::numeric_limits<int32_t>::max();
            if (whole < std::numeric_limits<int32_t>::min())
                whole = std::numeric_limits<int32_t>::min();
            auto usec = static_cast<int32_t>(std::lround((s - std::floor(s)) * 1e6));
            // A fraction such as 0.9999999 rounds to 1000000, a full second, which the
            // microseconds field must not hold.
            if (usec >= 1000000) usec = 999999;
            return plist_new_date(static_cast<int32_t>(whole), usec);
        }
        case Value::Type::Dictionary: {
            plist_t dict = plist_new_dict();
            // The container takes over each child node, so freeing the root later frees the whole
            // tree.
            for (const auto& [key, item] : *value.asDictionary())
                plist_dict_set_item(dict, key.c_str(), nodeOf(item));
            return dict;
        }
        case Value::Type::Array: {
            plist_t array = plist_new_array();
            for (const auto& item : *value.asArray()) plist_array_append_item(array, nodeOf(item));
            return array;
        }
    }
    return nullptr;
}

}  // namespace

PlistNode::~PlistNode() {
    if (node_) plist_free(node_);
}

PlistNode& PlistNode::operator=(PlistNode&& other) noexcept {
    // Assigning a node to itself must not free the tree it is about to keep.
    if (this != &other) {
        if (node_) plist_free(node_);
        node_ = other.release();
    }
    return *this;
}

plist_t PlistNode::release() {
    // From here on the caller must free the tree; the destructor finds null and does nothing.
    plist_t n = node_;
    node_ = nullptr;
    return n;
}

PlistNode PlistNode::fromXml(std::string_view xml) {
    // The library takes a 32-bit length, so longer text is refused instead of being cut short by
    // the cast.
    if (xml.empty() || xml.size() > std::numeric_limits<uint32_t>::max()) return PlistNode();
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &node);
    return PlistNode(node);
}

PlistNode PlistNode::fromValue(const Value& value) {
    return PlistNode(nodeOf(value));
}

std::string PlistNode::toXml() const {
    if (!node_) return {};
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node_, &xml, &length);
    // Copied out first, because the buffer belongs to the library and is freed on the next line.
    std::string result(xml ? xml : "", xml ? length : 0);
    plist_to_xml_free(xml);
    return result;
}

std::optional<Value> PlistNode::toValue() const {
    if (!node_) return std::nullopt;
    return valueOf(node_);
}

}  // namespace kivrel
