#include "sway/SwayBindings.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "base/ModifierMask.h"
#include "linux/EvdevKeyMap.h"
#include "linux/XkbKeyboardLayout.h"

namespace kivrel {

namespace {

constexpr char kPrefix[] = "nop kivrel ";

struct Modifier {
    std::uint32_t flag;
    const char* name;       // as sway's bindings name it
    const char* stateName;  // as sway's binding events name it
    std::array<const char*, 2> keys;
};

constexpr std::array kModifiers{
    Modifier{kEventFlagShift, "Shift", "Shift", {"Shift_L", "Shift_R"}},
    Modifier{kEventFlagControl, "Ctrl", "Control", {"Control_L", "Control_R"}},
    Modifier{kEventFlagAlternate, "Mod1", "Mod1", {"Alt_L", "Alt_R"}},
    Modifier{kEventFlagCommand, "Mod4", "Mod4", {"Super_L", "Super_R"}},
};

std::string namesOf(std::uint32_t flags) {
    std::string names;
    for (const Modifier& m : kModifiers)
        if (flags & m.flag) names += std::string(m.name) + "+";
    return names;
}

}  // namespace

std::optional<std::string> SwayBindings::symbolOf(std::uint16_t keyCode) {
    return XkbKeyboardLayout::defaultSymbolName(keyCode);
}

std::vector<std::string> SwayBindings::bindings(std::uint32_t flags,
                                                const std::vector<std::int32_t>& keys) {
    std::vector<std::string> list;
    for (const Modifier& m : kModifiers) {
        if (!(flags & m.flag)) continue;
        for (const char* key : m.keys)
            list.push_back("bindsym --no-repeat " + namesOf(flags & ~m.flag) + key + " " + kPrefix +
                           "flags");
    }
    for (std::int32_t code : keys) {
        if (code < 0 || code > 0xFFFF) continue;
        const auto symbol = symbolOf(static_cast<std::uint16_t>(code));
        if (!symbol) continue;
        const std::string binding = "bindsym --no-repeat " + namesOf(flags) + *symbol + " " +
                                    kPrefix + "key " + std::to_string(code);
        // Two command keys on one key: one binding.
        if (std::find(list.begin(), list.end(), binding) == list.end()) list.push_back(binding);
    }
    return list;
}

std::vector<std::string> SwayBindings::unbindings(const std::vector<std::string>& bindings) {
    std::vector<std::string> list;
    for (const std::string& b : bindings) {
        // "bindsym --no-repeat CHORD COMMAND" -> "unbindsym --no-repeat CHORD"
        const std::size_t chord = b.find(' ', std::string("bindsym --no-repeat ").size() - 1);
        const std::size_t end = b.find(' ', chord + 1);
        list.push_back("un" + b.substr(0, end));
    }
    return list;
}

std::optional<SwayBindings::Event> SwayBindings::read(const nlohmann::json& event) {
    if (!event.is_object() || !event.contains("binding")) return std::nullopt;
    const nlohmann::json& b = event["binding"];
    if (!b.is_object() || !b.contains("command") || !b["command"].is_string()) return std::nullopt;
    const std::string command = b["command"].get<std::string>();
    if (command.rfind(kPrefix, 0) != 0) return std::nullopt;
    Event e;
    if (b.contains("event_state_mask") && b["event_state_mask"].is_array())
        for (const nlohmann::json& name : b["event_state_mask"])
            for (const Modifier& m : kModifiers)
                if (name.is_string() && name.get<std::string>() == m.stateName) e.flags |= m.flag;
    const std::string what = command.substr(sizeof(kPrefix) - 1);
    if (what == "flags") {
        // The binding's own key is the modifier that just went down.
        const std::string symbol = b.value("symbol", "");
        for (const Modifier& m : kModifiers)
            for (const char* key : m.keys)
                if (symbol == key) e.flags |= m.flag;
        return e;
    }
    if (what.rfind("key ", 0) != 0) return std::nullopt;
    char* end = nullptr;
    const long code = std::strtol(what.c_str() + 4, &end, 10);
    if (end == what.c_str() + 4 || *end != '\0' || code < 0 || code > 0xFFFF) return std::nullopt;
    e.kind = Event::kKey;
    e.keyCode = static_cast<std::uint16_t>(code);
    return e;
}

}  // namespace kivrel
