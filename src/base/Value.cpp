/*
 * Builds, reads and compares the typed values of a settings domain. The variant's index serves as
 * the type, so the order of its alternatives must match the Type enumeration. Accessors test the
 * held alternative and answer nothing or null on a mismatch. Dictionaries and arrays sit behind
 * shared pointers, which the accessors and the comparison look through.
 */
#include "base/Value.h"

namespace kivrel {

// The contents are moved into one constant object that copies of the value then share.
Value Value::dictionary(Dictionary d) {
    return Value(std::in_place_type<std::shared_ptr<const Dictionary>>,
                 std::make_shared<const Dictionary>(std::move(d)));
}

Value Value::array(Array a) {
    return Value(std::in_place_type<std::shared_ptr<const Array>>,
                 std::make_shared<const Array>(std::move(a)));
}

std::optional<bool> Value::asBoolean() const {
    if (auto* b = std::get_if<bool>(&storage_)) return *b;
    return std::nullopt;
}

// A real is not converted, even when it is whole.
std::optional<std::int64_t> Value::asInteger() const {
    if (auto* i = std::get_if<std::int64_t>(&storage_)) return *i;
    return std::nullopt;
}

std::optional<double> Value::asNumber() const {
    // Integers beyond 2^53 may lose their last digits in the conversion to double.
    if (auto* i = std::get_if<std::int64_t>(&storage_)) return static_cast<double>(*i);
    if (auto* r = std::get_if<double>(&storage_)) return *r;
    return std::nullopt;
}

const std::string* Value::asString() const {
    // The pointer leads into this value, so it must not outlive it or an assignment to it.
    return std::get_if<std::string>(&storage_);
}

const Value::Data* Value::asData() const {
    return std::get_if<Data>(&storage_);
}

std::optional<Value::Date> Value::asDate() const {
    if (auto* d = std::get_if<Date>(&storage_)) return *d;
    return std::nullopt;
}

const Value::Dictionary* Value::asDictionary() const {
    // The outer pointer tells whether the type matches; the inner one stays valid as long as some
    // copy shares the dictionary.
    auto* d = std::get_if<std::shared_ptr<const Dictionary>>(&storage_);
    return d ? d->get() : nullptr;
}

const Value::Array* Value::asArray() const {
    auto* a = std::get_if<std::shared_ptr<const Array>>(&storage_);
    return a ? a->get() : nullptr;
}

bool Value::operator==(const Value& other) const {
    // Integer 1 and real 1.0 therefore differ. Equal types also guarantee that the accessors
    // called on other below return no null.
    if (type() != other.type()) return false;
    // Comparing the storage directly would compare the shared pointers, and two dictionaries built
    // separately with equal contents would count as different.
    if (auto* d = asDictionary()) return *d == *other.asDictionary();
    if (auto* a = asArray()) return *a == *other.asArray();
    return storage_ == other.storage_;
}

const char* typeName(Value::Type type) {
    switch (type) {
        case Value::Type::Boolean:
            return "boolean";
        case Value::Type::Integer:
            return "integer";
        case Value::Type::Real:
            return "float";
        case Value::Type::String:
            return "string";
        case Value::Type::Data:
            return "data";
        case Value::Type::Date:
            return "date";
        case Value::Type::Dictionary:
            return "dictionary";
        case Value::Type::Array:
            return "array";
    }
    // Reached only by a number cast to Type that matches no enumerator.
    return "unknown";
}

}  // namespace kivrel
