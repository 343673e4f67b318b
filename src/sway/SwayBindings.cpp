/*
 * Builds the text of sway's binding commands, turns them into the commands that remove them, and
 * decodes the events sway sends when they run. The three share one prefix and two tables: what the
 * building side writes after the prefix is what read() looks up. No state is kept, so the caller
 * holds on to the list of bindings until it needs to undo them.
 */
#include "sway/SwayBindings.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "base/ModifierMask.h"
#include "linux/XkbKeyboardLayout.h"

namespace kivrel {

namespace {

// The final space counts: unbindings() cuts at this text and read() drops exactly its 11
// characters, leaving the word that says what happened.
constexpr char kPrefix[] = "nop kivrel ";

struct Modifier {
    std::uint32_t flag;
    const char* name;       // as sway's bindings name it
    const char* stateName;  // as sway's binding events name it
    std::array<const char*, 2> keys;
};

// The order here fixes the order of names in a chord, so equal flags give equal text, which
// addOnce() relies on to spot duplicates.
constexpr std::array kModifiers{
    Modifier{kEventFlagShift, "Shift", "Shift", {"Shift_L", "Shift_R"}},
    Modifier{kEventFlagControl, "Ctrl", "Control", {"Control_L", "Control_R"}},
    Modifier{kEventFlagAlternate, "Mod1", "Mod1", {"Alt_L", "Alt_R"}},
    Modifier{kEventFlagCommand, "Mod4", "Mod4", {"Super_L", "Super_R"}},
};

/// The events of the agent's bindings: what follows the prefix.
struct Meaning {
    // These words must match the ones bindings() writes; a word missing here makes read() ignore
    // the event.
    const char* word;
    SwayBindings::Event::Kind kind;
    bool hasKey;
};
constexpr std::array kMeanings{
    Meaning{"flags", SwayBindings::Event::kFlags, false},
    Meaning{"release", SwayBindings::Event::kRelease, false},
    Meaning{"key", SwayBindings::Event::kKey, true},
    Meaning{"keyup", SwayBindings::Event::kKeyUp, true},
};

// Each name brings its own plus sign, so a key can follow directly: Shift and Ctrl give
// "Shift+Ctrl+", and no flags give an empty text.
std::string namesOf(std::uint32_t flags) {
    std::string names;
    for (const Modifier& m : kModifiers)
        if (flags & m.flag) names += std::string(m.name) + "+";
    return names;
}

void addOnce(std::vector<std::string>& list, const std::string& binding) {
    // Two command keys on one key: one binding.
    if (std::find(list.begin(), list.end(), binding) == list.end()) list.push_back(binding);
}

/// A binding and its `--release` twin.
void addPair(std::vector<std::string>& list, const std::string& bind, const std::string& chord,
             const std::string& pressed, const std::string& released) {
    addOnce(list, bind + " " + chord + " " + kPrefix + pressed);
    addOnce(list, bind + " --release " + chord + " " + kPrefix + released);
}

// Takes a whole decimal number from 0 to 65535. "48" passes; "48x", "-1", "65536" and an empty
// text do not.
std::optional<std::uint16_t> keyOf(const std::string& text) {
    char* end = nullptr;
    const long code = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0' || code < 0 || code > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(code);
}

}  // namespace

std::optional<std::string> SwayBindings::symbolOf(std::uint16_t keyCode) {
    return XkbKeyboardLayout::defaultSymbolName(keyCode);
}

std::vector<std::string> SwayBindings::bindings(std::uint32_t flags,
                                                const std::vector<std::int32_t>& keys,
                                                const SymbolOf& symbolOf, bool modifiersAlone) {
    std::vector<std::string> list;
    for (const Modifier& m : kModifiers) {
        // Each activation modifier takes a turn as the key while the others are held. Ctrl with
        // Alt gives Mod1+Control_L, Mod1+Control_R, Ctrl+Alt_L and Ctrl+Alt_R, each with a release
        // twin: eight bindings.
        if (!modifiersAlone || !(flags & m.flag)) continue;
        for (const char* key : m.keys)
            addPair(list, "bindsym --no-repeat", namesOf(flags & ~m.flag) + key, "flags",
                    "release");
    }
    for (std::int32_t code : keys) {
        // Checked before the cast, which would turn -1 into the valid-looking code 65535.
        if (code < 0 || code > 0xFFFF) continue;
        const auto symbol = symbolOf ? symbolOf(static_cast<std::uint16_t>(code)) : std::nullopt;
        if (!symbol) continue;
        addPair(list, "bindsym", namesOf(flags) + *symbol, "key " + std::to_string(code),
                "keyup " + std::to_string(code));
    }
    return list;
}

std::vector<std::string> SwayBindings::unbindings(const std::vector<std::string>& bindings) {
    std::vector<std::string> list;
    for (const std::string& b : bindings) {
        // "bindsym [--no-repeat] [--release] CHORD nop ..." -> "unbindsym [...] CHORD"
        const std::size_t command = b.find(std::string(" ") + kPrefix);
        // "bindsym --release Mod1+Tab nop kivrel keyup 48" becomes "unbindsym --release Mod1+Tab":
        // options and chord stay, the command goes.
        list.push_back("un" + b.substr(0, command));
    }
    return list;
}

std::optional<SwayBindings::Event> SwayBindings::read(const nlohmann::json& event) {
    if (!event.is_object() || !event.contains("binding")) return std::nullopt;
    const nlohmann::json& b = event["binding"];
    if (!b.is_object() || !b.contains("command") || !b["command"].is_string()) return std::nullopt;
    const std::string command = b["command"].get<std::string>();
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix. Other bindings of the user end here.
    if (command.rfind(kPrefix, 0) != 0) return std::nullopt;
    const std::string what = command.substr(sizeof(kPrefix) - 1);
    const std::string word = what.substr(0, what.find(' '));
    const auto meaning = std::find_if(kMeanings.begin(), kMeanings.end(),
                                      [&](const Meaning& m) { return word == m.word; });
    if (meaning == kMeanings.end()) return std::nullopt;
    Event e;
    e.kind = meaning->kind;
    if (meaning->hasKey) {
        const std::size_t space = what.find(' ');
        const auto key = keyOf(space == std::string::npos ? "" : what.substr(space + 1));
        if (!key) return std::nullopt;
        e.keyCode = *key;
    } else if (what != word) {
        // Words without a key must stand alone, so "flags 3" is refused.
        return std::nullopt;
    }
    if (b.contains("event_state_mask") && b["event_state_mask"].is_array())
        for (const nlohmann::json& name : b["event_state_mask"])
            for (const Modifier& m : kModifiers)
                if (name.is_string() && name.get<std::string>() == m.stateName) e.flags |= m.flag;
    if (e.kind == Event::kFlags) {
        // The binding's own key is the modifier that just went down.
        const auto found = b.find("symbol");
        // For a "flags" event the symbol adds to the mask: a mask of Control with the symbol Alt_L
        // gives both Control and Alternate. The other kinds keep the flags of the mask alone.
        const std::string symbol =
            found != b.end() && found->is_string() ? found->get<std::string>() : "";
        for (const Modifier& m : kModifiers)
            for (const char* key : m.keys)
                if (symbol == key) e.flags |= m.flag;
    }
    return e;
}

}  // namespace kivrel
