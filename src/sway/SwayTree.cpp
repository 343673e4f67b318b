#include "sway/SwayTree.h"

#include <algorithm>

#include "linux/ScaledScreen.h"

namespace kivrel {

namespace {

using nlohmann::json;

Rect rectOf(const json& node, const char* key) {
    const json& r = node.contains(key) && node[key].is_object() ? node[key] : json::object();
    return {r.value("x", 0.0f), r.value("y", 0.0f), r.value("width", 0.0f),
            r.value("height", 0.0f)};
}

std::string textOf(const json& node, const char* key) {
    return node.contains(key) && node[key].is_string() ? node[key].get<std::string>() : "";
}

const json& childrenOf(const json& node, const char* key) {
    static const json kNone = json::array();
    return node.contains(key) && node[key].is_array() ? node[key] : kNone;
}

bool isView(const json& node) {
    return node.contains("pid") && node["pid"].is_number() &&
           (node.value("type", "") == "con" || node.value("type", "") == "floating_con") &&
           childrenOf(node, "nodes").empty();
}

/// The children in the container's focus order: those it lists in `focus` first (the
/// most recently focused first), then the others in layout order.
std::vector<const json*> inFocusOrder(const json& container, const char* key) {
    std::vector<const json*> ordered;
    const json& children = childrenOf(container, key);
    for (const json& id : childrenOf(container, "focus"))
        for (const json& child : children)
            if (child.value("id", -1) == id) ordered.push_back(&child);
    for (const json& child : children)
        if (std::find(ordered.begin(), ordered.end(), &child) == ordered.end())
            ordered.push_back(&child);
    return ordered;
}

}  // namespace

Rect SwayOutput::device() const {
    return ScaledScreen{logical, scale}.device();
}

Rect SwayOutput::toDevice(const Rect& r) const {
    return ScaledScreen{logical, scale}.toDevice(r);
}

std::optional<SwayOutput> SwayTree::outputOf(const json& o) {
    const std::string name = textOf(o, "name");
    if (!o.value("active", true) || name.empty() || name == "__i3") return std::nullopt;
    const double scale =
        o.contains("scale") && o["scale"].is_number() ? o["scale"].get<double>() : 1.0;
    return SwayOutput{name, rectOf(o, "rect"), scale > 0 ? scale : 1.0, o.value("focused", false)};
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
        info.number = static_cast<std::uint32_t>(view.value("id", 0));
        const auto pid = view["pid"].get<std::int64_t>();
        info.ownerPID =
            pid > 0 ? static_cast<std::int32_t>(pid) : -static_cast<std::int32_t>(info.number);
        std::string owner = textOf(view, "app_id");
        if (owner.empty() && view.contains("window_properties"))
            owner = textOf(view["window_properties"], "class");
        if (!owner.empty()) info.ownerName = owner;
        if (view.contains("name") && view["name"].is_string()) info.title = textOf(view, "name");
        Rect frame = rectOf(view, "rect");
        const float title = rectOf(view, "deco_rect").height;
        frame.y -= title;
        frame.height += title;
        info.bounds = output ? output->toDevice(frame) : frame;
        info.onScreen = onScreen && view.value("visible", true);
        if (view.value("focused", false)) focused = info.number;
        windows.push_back(std::move(info));
    }

    /// A tiled container and what it holds, in focus order; in a tabbed or stacked
    /// container only the tab in front shows.
    void tiled(const json& node, bool onScreen) {
        if (isView(node)) {
            add(node, onScreen);
            return;
        }
        const std::string layout = textOf(node, "layout");
        const bool oneShows = layout == "tabbed" || layout == "stacked";
        bool first = true;
        for (const json* child : inFocusOrder(node, "nodes")) {
            tiled(*child, onScreen && (!oneShows || first));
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

    static bool isFullscreen(const json& node, std::uint32_t number) {
        if (node.value("id", -1) == static_cast<std::int64_t>(number))
            return node.value("fullscreen_mode", 0) != 0;
        for (const char* key : {"nodes", "floating_nodes"})
            for (const json& child : childrenOf(node, key))
                if (isFullscreen(child, number)) return true;
        return false;
    }
};

std::vector<WindowInfo> SwayTree::windowsOf(const json& tree, std::uint32_t& focused) {
    Walk walk;
    // The focused output first: the root's focus list names it first.
    for (const json* node : inFocusOrder(tree, "nodes")) {
        if (node->value("type", "") != "output") continue;
        const std::optional<SwayOutput> output = outputOf(*node);
        if (!output) continue;  // the scratchpad's, or one that is off
        walk.output = &*output;
        const std::string current = textOf(*node, "current_workspace");
        for (const json& ws : childrenOf(*node, "nodes"))
            if (ws.value("type", "") == "workspace" && textOf(ws, "name") == current)
                walk.workspace(ws);
        walk.output = nullptr;
    }
    focused = walk.focused;
    return walk.windows;
}

}  // namespace kivrel
