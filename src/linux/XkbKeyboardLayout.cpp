/*
 * Translates virtual key codes into the characters and symbol names of an xkb keymap. A layout is
 * built from rule names, or from a human-readable description looked up in the system's catalogue,
 * and holds one counted reference to its keymap. Lookups turn the key code into an X keycode,
 * choose a layout that the key has, and read the symbol at its first level. A separate default
 * keymap, shared by the whole process, serves names that do not depend on a particular layout
 * object.
 */
#include "linux/XkbKeyboardLayout.h"

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <fstream>
#include <sstream>

#include "linux/EvdevKeyMap.h"

namespace kivrel {

namespace {

struct SymbolCharacter {
    xkb_keysym_t keysym;
    char16_t character;
};

// Keys whose names come from the platform's function-key and control characters
// rather than from the text they type.
// clang-format off
constexpr std::array kSpecialSymbols = std::to_array<SymbolCharacter>({
    {XKB_KEY_Up, 0xF700},        {XKB_KEY_Down, 0xF701},      {XKB_KEY_Left, 0xF702},
    {XKB_KEY_Right, 0xF703},     {XKB_KEY_Insert, 0xF727},    {XKB_KEY_Home, 0xF729},
    {XKB_KEY_End, 0xF72B},       {XKB_KEY_Prior, 0xF72C},     {XKB_KEY_Next, 0xF72D},
    {XKB_KEY_Help, 0xF746},      {XKB_KEY_Return, 0x000D},    {XKB_KEY_KP_Enter, 0x0003},
    {XKB_KEY_ISO_Left_Tab, 0x0019},
});
// clang-format on

bool isFunctionKey(xkb_keysym_t sym) {
    // Relies on the keysyms F1 to F35 being numbered without gaps.
    return sym >= XKB_KEY_F1 && sym <= XKB_KEY_F35;
}

// With Num Lock off the keypad's first level holds navigation symbols; the keypad of
// the keyboards our key codes come from always types digits.
bool isKeypadNavigation(xkb_keysym_t sym) {
    return sym >= XKB_KEY_KP_Home && sym <= XKB_KEY_KP_Delete;
}

struct ContextDeleter {
    // This drops one reference only. A keymap holds its own reference to its context, so it
    // outlives the context pointer in fromNames.
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};

}  // namespace

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::fromNames(const std::string& layout,
                                                                const std::string& variant,
                                                                const std::string& model,
                                                                const std::string& options) {
    std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context) return nullptr;
    xkb_rule_names names{};
    names.rules = "evdev";
    // These pointers borrow the callers' strings, which need to last only through the compile call
    // below.
    names.model = model.c_str();
    names.layout = layout.c_str();
    names.variant = variant.c_str();
    names.options = options.c_str();
    xkb_keymap* keymap =
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return nullptr;
    auto result = std::make_unique<XkbKeyboardLayout>(keymap);
    // The constructor took its own reference, so the one from creation is given back here; without
    // this the keymap would leak.
    xkb_keymap_unref(keymap);
    return result;
}

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::fromDescription(
    const std::string& description) {
    // "! layout" lines: "  de              German"; "! variant" lines:
    // "  nodeadkeys      de: German (no dead keys)".
    std::ifstream catalogue("/usr/share/X11/xkb/rules/evdev.lst");
    std::string section;
    for (std::string line; std::getline(catalogue, line);) {
        if (line.rfind("! ", 0) == 0) {
            section = line.substr(2);
            continue;
        }
        std::istringstream fields(line);
        std::string name, rest;
        // Skipping the white space after the name makes the rest start exactly at the description,
        // as the comparisons below need.
        fields >> name >> std::ws;
        std::getline(fields, rest);
        if (section == "layout" && rest == description) return fromNames(name);
        if (section != "variant") continue;
        // For "nodeadkeys  de: German (no dead keys)" the part before the colon, "de", is the
        // layout and the first field is the variant. Splitting at the first ": " leaves later
        // colons in the description.
        const std::size_t colon = rest.find(": ");
        if (colon != std::string::npos && rest.substr(colon + 2) == description)
            return fromNames(rest.substr(0, colon), name);
    }
    return nullptr;
}

XkbKeyboardLayout::XkbKeyboardLayout(xkb_keymap* keymap) {
    setKeymap(keymap);
}

XkbKeyboardLayout::~XkbKeyboardLayout() {
    if (keymap_) xkb_keymap_unref(keymap_);
}

void XkbKeyboardLayout::setKeymap(xkb_keymap* keymap) {
    // The new reference is taken before the old one is dropped, so passing the keymap already held
    // cannot free it midway. Null just clears the layout.
    if (keymap) xkb_keymap_ref(keymap);
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
}

std::optional<char16_t> XkbKeyboardLayout::characterForKeyCode(std::uint16_t keyCode) {
    if (!keymap_) return std::nullopt;
    auto xKeycode = EvdevKeyMap::xKeycodeForVirtualKey(keyCode);
    if (!xKeycode) return std::nullopt;
    xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_, *xKeycode);
    if (layouts == 0) return std::nullopt;
    // A key may have fewer layouts than the keymap. With index 1 and a key that has a single
    // layout, layout 0 is used.
    xkb_layout_index_t layout = layoutIndex_ < layouts ? layoutIndex_ : 0;

    const xkb_keysym_t* syms = nullptr;
    int count = xkb_keymap_key_get_syms_by_level(keymap_, *xKeycode, layout, 0, &syms);
    // A level with no symbol, or with several, has no single character to report.
    if (count != 1) return std::nullopt;
    xkb_keysym_t sym = syms[0];
    // Level 1 holds the Num Lock symbol: KP_Home becomes KP_7, which then converts to "7". If that
    // level has not exactly one symbol, the navigation symbol stays.
    if (isKeypadNavigation(sym) &&
        xkb_keymap_key_get_syms_by_level(keymap_, *xKeycode, layout, 1, &syms) == 1)
        sym = syms[0];

    // All function keys share this one character, so it cannot tell F1 from F2.
    if (isFunctionKey(sym)) return char16_t{0x0010};
    // The table goes before the Unicode conversion, which would give KP_Enter the same carriage
    // return as Return.
    for (const SymbolCharacter& s : kSpecialSymbols)
        if (s.keysym == sym) return s.character;
    // Dead keys and modifiers type nothing; characters outside the BMP need two units.
    std::uint32_t c = xkb_keysym_to_utf32(sym);
    if (c == 0 || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return static_cast<char16_t>(c);
}

// Unlike characterForKeyCode, this accepts a level with several symbols and takes the first, and
// it keeps keypad navigation symbols, so the keypad's 7 can be named "KP_Home".
std::optional<std::string> XkbKeyboardLayout::symbolName(std::uint16_t keyCode) const {
    const auto xKeycode = EvdevKeyMap::xKeycodeForVirtualKey(keyCode);
    if (!keymap_ || !xKeycode) return std::nullopt;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_, *xKeycode);
    if (layouts == 0) return std::nullopt;
    const xkb_layout_index_t layout = layoutIndex_ < layouts ? layoutIndex_ : 0;
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap_, *xKeycode, layout, 0, &syms) < 1)
        return std::nullopt;
    char name[64];
    if (xkb_keysym_get_name(syms[0], name, sizeof(name)) <= 0) return std::nullopt;
    return std::string(name);
}

namespace {

struct KeymapDeleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};

// Builds the keymap on the first call and keeps it until the process exits. A failure is kept as
// well: later calls return null without trying again. Callers borrow the pointer and must not
// unref it.
xkb_keymap* defaultKeymap() {
    static std::unique_ptr<xkb_keymap, KeymapDeleter> keymap = [] {
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // Null names let the library choose its default rules, model and layout.
        xkb_keymap* k =
            context ? xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS)
                    : nullptr;
        if (context) xkb_context_unref(context);
        return std::unique_ptr<xkb_keymap, KeymapDeleter>(k);
    }();
    return keymap.get();
}

}  // namespace

std::optional<std::string> XkbKeyboardLayout::defaultSymbolName(std::uint16_t keyCode) {
    const auto xKeycode = EvdevKeyMap::xKeycodeForVirtualKey(keyCode);
    xkb_keymap* keymap = defaultKeymap();
    if (!xKeycode || !keymap) return std::nullopt;
    const xkb_keysym_t* syms = nullptr;
    // Reads the first layout and level directly, whatever layout an XkbKeyboardLayout object has
    // active.
    if (xkb_keymap_key_get_syms_by_level(keymap, *xKeycode, 0, 0, &syms) < 1) return std::nullopt;
    char name[64];
    if (xkb_keysym_get_name(syms[0], name, sizeof(name)) <= 0) return std::nullopt;
    return std::string(name);
}

}  // namespace kivrel
