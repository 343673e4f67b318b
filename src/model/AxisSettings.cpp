#include "model/AxisSettings.h"

#include <array>
#include <string>
#include <string_view>

#include "base/Constants.h"
#include "platform/Preferences.h"

namespace kivrel {

namespace {

struct SortOrderName {
    std::string_view value;
    std::uint32_t code;
};

// Setting values and their codes, per axis, in the order they are compared.
// clang-format off
constexpr auto kHorizontalOrders = std::to_array<SortOrderName>({
    {"FirstSelected", kSortFirstSelectedH},
    {"LeadingEdge", kSortLeadingEdgeH},
    {"LeftEdge", kSortLeftEdge},
    {"RightEdge", kSortRightEdge},
    {"Center", kSortCenterH},
    {"Nearest", kSortNearestH},
});
// clang-format on
// clang-format off
constexpr auto kVerticalOrders = std::to_array<SortOrderName>({
    {"FirstSelected", kSortFirstSelectedV},
    {"LeadingEdge", kSortLeadingEdgeV},
    {"TopEdge", kSortTopEdge},
    {"BottomEdge", kSortBottomEdge},
    {"Center", kSortCenterV},
    {"Nearest", kSortNearestV},
});
// clang-format on
constexpr char kDefaultSortOrder[] = "FirstSelected";

std::optional<Value> entry(const Value::Dictionary& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) return std::nullopt;
    return it->second;
}

/// A wrap-around switch; YES, written back, when it holds no valid boolean.
bool readWrap(Preferences& prefs, const Value::Dictionary& d, const char* key) {
    if (auto on = Preferences::booleanOf(entry(d, key))) return *on;
    prefs.setValue(key, Value::boolean(true), TBXKVAppID);
    return true;
}

/// A sort order: the default, written back, when it is absent or not a string.
template <std::size_t N>
std::uint32_t readSortOrder(Preferences& prefs, const Value::Dictionary& d, const char* key,
                            const std::array<SortOrderName, N>& names, std::uint32_t fallback) {
    std::optional<Value> stored = entry(d, key);
    std::string value = kDefaultSortOrder;
    if (stored && stored->asString())
        value = *stored->asString();
    else
        prefs.setValue(key, Value::string(kDefaultSortOrder), TBXKVAppID);
    for (const SortOrderName& n : names)
        if (n.value == value) return n.code;
    return fallback;
}

}  // namespace

AxisSettings AxisSettings::read(Preferences& prefs) {
    prefs.synchronize(TBXKVAppID);
    const Value::Dictionary d = prefs.copyDomain(TBXKVAppID);
    AxisSettings axis;
    axis.hWrap = readWrap(prefs, d, TBXHWrap);
    axis.vWrap = readWrap(prefs, d, TBXVWrap);
    axis.hSort = readSortOrder(prefs, d, TBXHSort, kHorizontalOrders, kSortFirstSelectedH);
    axis.vSort = readSortOrder(prefs, d, TBXVSort, kVerticalOrders, kSortFirstSelectedV);
    return axis;
}

}  // namespace kivrel
