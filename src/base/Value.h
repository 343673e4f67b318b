#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kivrel {

/// One typed value of a settings domain, as the property-list format knows them:
/// boolean, integer, real, string, data, date, dictionary and array.
///
/// Readers tell the types apart exactly: a boolean is never a number and a string
/// is never a number. Dictionaries and arrays are immutable once built and shared
/// between copies, so copying a whole domain is cheap.
class Value {
public:
    enum class Type { Boolean, Integer, Real, String, Data, Date, Dictionary, Array };

    using Dictionary = std::map<std::string, Value>;
    using Array = std::vector<Value>;
    using Data = std::vector<std::uint8_t>;

    /// A point in time, as seconds since 2001-01-01 00:00:00 UTC (the property-list epoch).
    struct Date {
        double secondsSince2001 = 0;
        bool operator==(const Date&) const = default;
    };

    Value() : Value(false) {}
    static Value boolean(bool b) { return Value(b); }
    static Value integer(std::int64_t i) { return Value(std::in_place_type<std::int64_t>, i); }
    /// Reals are stored with double precision; the settings write 32-bit floats into them.
    static Value real(double r) { return Value(std::in_place_type<double>, r); }
    static Value string(std::string s) {
        return Value(std::in_place_type<std::string>, std::move(s));
    }
    static Value data(Data bytes) { return Value(std::in_place_type<Data>, std::move(bytes)); }
    static Value date(Date d) { return Value(std::in_place_type<Date>, d); }
    static Value dictionary(Dictionary d);
    static Value array(Array a);

    Type type() const { return static_cast<Type>(storage_.index()); }
    bool is(Type t) const { return type() == t; }

    /// Typed accessors: the value when it has that type, nothing otherwise.
    std::optional<bool> asBoolean() const;
    std::optional<std::int64_t> asInteger() const;
    /// Integers and reals are both numbers; a boolean or a string is not.
    std::optional<double> asNumber() const;
    const std::string* asString() const;
    const Data* asData() const;
    std::optional<Date> asDate() const;
    const Dictionary* asDictionary() const;
    const Array* asArray() const;

    bool operator==(const Value& other) const;

private:
    using Storage = std::variant<bool, std::int64_t, double, std::string, Data, Date,
                                 std::shared_ptr<const Dictionary>, std::shared_ptr<const Array>>;
    explicit Value(bool b) : storage_(std::in_place_type<bool>, b) {}
    template <typename T>
    Value(std::in_place_type_t<T> type, T v) : storage_(type, std::move(v)) {}

    Storage storage_;
};

/// The name of a value type as users read it ("boolean", "integer", ...).
const char* typeName(Value::Type type);

}  // namespace kivrel
