#include "sway/SwayTree.h"

#include <algorithm>
#include <cstdint>

#include "linux/ScaledScreen.h"

namespace kivrel {

namespace {

using nlohmann::json;

// Sway's records read with their types checked: a field of another type counts as
// absent (json's own `value` would throw, and a huge number cast to an integer is
// undefined).

const json* fieldOf(const json& node, const char* key) {
    if (!node.is_object()) return nullptr;
    const auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

double numberOf(const json& node, const char* key, double otherwise = 0) {
    const json* f = fieldOf(node, key);
    return f && f->is_number() ? f->get<double>() : otherwise;
}

/// An integer field within [low, high]; else `otherwise`.
std::int64_t integerOf(const json& node, const char* key, std::int64_t otherwise,
                       std::int64_t low = INT32_MIN, std::int64_t high = UINT32_MAX) {
    const json* f = fieldOf(node, key);
    if (!f || !f->is_number_integer()) return otherwise;
    if (f->is_number_unsigned())
        return f->get<std::uint64_t>() <= static_cast<std::uint64_t>(high)
                   ? static_cast<std::int64_t>(f->get<std::uint64_t>())
                   : otherwise;
    const auto n = f->get<std::int64_t>();
    return n >= low && n <= high ? n : otherwise;
}

bool flagOf(const json& node, const char* key, bool otherwise) {
    const json* f = fieldOf(node, key);
    return f && f->is_boolean() ? f->get<bool>() : otherwise;
}

std::string textOf(const json& node, const char* key) {
    const json* f = fieldOf(node, key);
    return f && f->is_string() ? f->get<std::string>() : "";
}

/// A coordinate or size; one beyond what any screen has counts as 0.
float lengthOf(const json& node, const char* key) {
    const double n = numberOf(node, key);
    return n > -1e7 && n < 1e7 ? static_cast<float>(n) : 0.0f;
}

Rect rectOf(const json& node, const char* key) {
    static const json kNone = json::object();
    const json* f = fieldOf(node, key);
    const json& r = f && f->is_object() ? *f : kNone;
    return {lengthOf(r, "x"), lengthOf(r, "y"), lengthOf(r, "width"), lengthOf(r, "height")};
}

std::int64_t idOf(const json& node) {
    return integerOf(node, "id", -1);
}

const json& childrenOf(const json& node, const char* key) {
    static const json kNone = json::array();
    const json* f = fieldOf(node, key);
    return f && f->is_array() ? *f : kNone;
}

bool isView(const json& node) {
    const json* pid = fieldOf(node, "pid");
    const std::string type = textOf(node, "type");
    return pid && pid->is_number() && (type == "con" || type == "floating_con") &&
           childrenOf(node, "nodes").empty();
}

/// The children in the container's focus order: those it lists in `focus` first (the
/// most recently focused first), then the others in layout order.
std::vector<const json*> inFocusOrder(const json& container, const char* key) {
    std::vector<const json*> ordered;
    const json& children = childrenOf(container, key);
    std::vector<bool> taken(children.size(), false);
    for (const json& id : childrenOf(container, "focus")) {
        if (!id.is_number_integer()) continue;
        for (std::size_t i = 0; i < children.size(); ++i)
            if (!taken[i] && idOf(children[i]) == id.get<std::int64_t>()) {
                ordered.push_back(&children[i]);
                taken[i] = true;
            }
    }
    for (std::size_t i = 0; i < children.size(); ++i)
        if (!taken[i]) ordered.push_back(&children[i]);
    return ordered;
}

/// Deeper containers are no layout of sway's (its own nest a few levels): they are left
/// out, and the walk's recursion stays bounded.
constexpr int kDeepestContainer = 64;

}  // namespace

std::optional<SwayOutput> SwayTree::outputOf(const json& o) {
    const std::string name = textOf(o, "name");
    if (!flagOf(o, "active", true) || name.empty() || name == "__i3") return std::nullopt;
    const double scale = numberOf(o, "scale", 1.0);
    return SwayOutput{name, rectOf(o, "rect"), scale > 0 && scale <= 16 ? scale : 1.0,
                      flagOf(o, "focused", false)};
}

std::vector<SwayOutput> SwayTree::outputsOf(const json& outputs) {
    std::vector<SwayOutput> list;
    if (!outputs.is_array()) return list;
    for (const json& o : outputs)
        if (auto output = outputOf(o)) list.push_back(std::move(*output));
    return list;
}

struct SwayTree::Walk {
    const SwayOutput* output = nullptr;
    std::vector<WindowInfo> windows;
    std::uint32_t focused = 0;

    void add(const json& view, bool onScreen) {
        WindowInfo info;
        info.number = static_cast<std::uint32_t>(integerOf(view, "id", 0, 0, INT32_MAX));
        const std::int64_t pid = integerOf(view, "pid", 0, 0, INT32_MAX);
        info.ownerPID =
            pid > 0 ? static_cast<std::int32_t>(pid) : -static_cast<std::int32_t>(info.number);
        std::string owner = textOf(view, "app_id");
        if (const json* properties = fieldOf(view, "window_properties");
            owner.empty() && properties)
            owner = textOf(*properties, "class");
        if (!owner.empty()) info.ownerName = owner;
        if (const json* name = fieldOf(view, "name"); name && name->is_string())
            info.title = name->get<std::string>();
        Rect frame = rectOf(view, "rect");
        const float title = rectOf(view, "deco_rect").height;
        frame.y -= title;
        frame.height += title;
        info.bounds = frame;
        info.onScreen = onScreen && flagOf(view, "visible", true);
        if (flagOf(view, "focused", false)) focused = info.number;
        windows.push_back(std::move(info));
    }

    /// A tiled container and what it holds, in focus order; in a tabbed or stacked
    /// container only the tab in front shows.
    void tiled(const json& node, bool onScreen, int depth = 0) {
        if (depth > kDeepestContainer) return;
        if (isView(node)) {
            add(node, onScreen);
            return;
        }
        const std::string layout = textOf(node, "layout");
        const bool oneShows = layout == "tabbed" || layout == "stacked";
        bool first = true;
        for (const json* child : inFocusOrder(node, "nodes")) {
            tiled(*child, onScreen && (!oneShows || first), depth + 1);
            first = false;
        }
    }

    void floating(const json& node) {
        if (isView(node)) {
            add(node, true);
            return;
        }
        tiled(node, true);  // a floating container of several views
    }

    void workspace(const json& ws) {
        const std::size_t start = windows.size();
        for (const json* child : inFocusOrder(ws, "floating_nodes")) floating(*child);
        // The focus list names floating and tiled children alike; tiled ones come after.
        for (const json* child : inFocusOrder(ws, "nodes")) tiled(*child, true);
        // A fullscreen view covers its workspace: it comes first.
        auto full =
            std::find_if(windows.begin() + static_cast<std::ptrdiff_t>(start), windows.end(),
                         [&](const WindowInfo& w) { return isFullscreen(ws, w.number); });
        if (full != windows.end())
            std::rotate(windows.begin() + static_cast<std::ptrdiff_t>(start), full, full + 1);
    }

    static bool isFullscreen(const json& node, std::uint32_t number, int depth = 0) {
        if (depth > kDeepestContainer) return false;
        if (idOf(node) == static_cast<std::int64_t>(number))
            return integerOf(node, "fullscreen_mode", 0) != 0;
        for (const char* key : {"nodes", "floating_nodes"})
            for (const json& child : childrenOf(node, key))
                if (isFullscreen(child, number, depth + 1)) return true;
        return false;
    }
};

std::vector<WindowInfo> SwayTree::windowsOf(const json& tree, std::uint32_t& focused) {
    Walk walk;
    // The focused output first: the root's focus list names it first.
    for (const json* node : inFocusOrder(tree, "nodes")) {
        if (textOf(*node, "type") != "output") continue;
        const std::optional<SwayOutput> output = outputOf(*node);
        if (!output) continue;  // the scratchpad's, or one that is off
        walk.output = &*output;
        const std::string current = textOf(*node, "current_workspace");
        for (const json& ws : childrenOf(*node, "nodes"))
            if (textOf(ws, "type") == "workspace" && textOf(ws, "name") == current)
                walk.workspace(ws);
        walk.output = nullptr;
    }
    focused = walk.focused;
    return walk.windows;
}

}  // namespace kivrel
