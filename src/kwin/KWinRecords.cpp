/*
 * Reads the script's JSON lists of windows and screens into plain records, then maps the windows
 * to WindowInfo with bounds in device pixels. The readers are strict about shape and lenient about
 * content: text that is no array, or an element that is no object, fails the whole read, while a
 * missing or mistyped member takes its default. scaled() settles one scale per screen and keeps
 * their order, which windowsOf depends on because a window names its screen by index.
 */
#include "kwin/KWinRecords.h"

#include <nlohmann/json.hpp>

namespace kivrel {

namespace {

using nlohmann::json;

/// A member of the record, or the default when it is missing or of another type.
template <typename T>
T member(const json& record, const char* name, T otherwise) {
    // A null counts as missing. Numbers convert between kinds, so 12.7 read as an integer gives
    // 12, but a string where a number is wanted throws and ends in the default.
    const auto it = record.find(name);
    if (it == record.end() || it->is_null()) return otherwise;
    try {
        return it->get<T>();
    } catch (const json::exception&) {
        return otherwise;
    }
}

std::optional<json> arrayIn(const std::string& text) {
    // The false turns exceptions off: malformed text comes back as a discarded value, which the
    // next line tests.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
    return doc;
}

}  // namespace

std::optional<std::vector<KWinWindowRecord>> KWinRecords::readWindows(const std::string& text) {
    const std::optional<json> doc = arrayIn(text);
    if (!doc) return std::nullopt;
    std::vector<KWinWindowRecord> windows;
    for (const json& w : *doc) {
        if (!w.is_object()) return std::nullopt;
        KWinWindowRecord r;
        r.id = member<std::string>(w, "id", "");
        // The id is what a window is numbered by, so a record without one is skipped and the
        // others are still read.
        if (r.id.empty()) continue;
        r.x = member<float>(w, "x", 0);
        r.y = member<float>(w, "y", 0);
        r.width = member<float>(w, "width", 0);
        r.height = member<float>(w, "height", 0);
        r.caption = member<std::string>(w, "caption", "");
        r.resourceClass = member<std::string>(w, "resourceClass", "");
        r.desktopFileName = member<std::string>(w, "desktopFileName", "");
        r.pid = member<std::int32_t>(w, "pid", 0);
        r.desktop = member<std::int32_t>(w, "desktop", 0);
        r.onCurrentDesktop = member<bool>(w, "onCurrentDesktop", true);
        r.screen = member<std::int32_t>(w, "screen", -1);
        r.minimized = member<bool>(w, "minimized", false);
        r.keepAbove = member<bool>(w, "keepAbove", false);
        r.active = member<bool>(w, "active", false);
        windows.push_back(std::move(r));
    }
    return windows;
}

std::optional<std::vector<KWinScreenRecord>> KWinRecords::readScreens(const std::string& text) {
    const std::optional<json> doc = arrayIn(text);
    if (!doc) return std::nullopt;
    std::vector<KWinScreenRecord> screens;
    for (const json& s : *doc) {
        if (!s.is_object()) return std::nullopt;
        KWinScreenRecord r;
        r.x = member<float>(s, "x", 0);
        r.y = member<float>(s, "y", 0);
        r.width = member<float>(s, "width", 0);
        r.height = member<float>(s, "height", 0);
        // 0 stands for no scale here. A missing, null or negative value leaves r.scale empty,
        // which is how scaled() knows to ask scaleOf.
        const double scale = member<double>(s, "scale", 0);
        if (scale > 0) r.scale = scale;
        r.active = member<bool>(s, "active", false);
        screens.push_back(r);
    }
    return screens;
}

std::vector<ScaledScreen> KWinRecords::scaled(const std::vector<KWinScreenRecord>& screens,
                                              const ScaleOf& scaleOf) {
    std::vector<ScaledScreen> list;
    for (const KWinScreenRecord& s : screens) {
        std::optional<double> scale = s.scale;
        // scaleOf may be empty, and it is asked just for screens whose script record has no scale.
        // If it finds nothing, or a value that is not above 0, the screen gets 1.
        if (!scale && scaleOf) scale = scaleOf(s.logical());
        list.push_back({s.logical(), scale && *scale > 0 ? *scale : 1});
    }
    return list;
}

int KWinRecords::mainScreen(const std::vector<ScaledScreen>& screens) {
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].logical.x == 0 && screens[i].logical.y == 0) return static_cast<int>(i);
    return screens.empty() ? -1 : 0;
}

std::vector<WindowInfo> KWinRecords::windowsOf(const std::vector<KWinWindowRecord>& windows,
                                               const std::vector<ScaledScreen>& screens,
                                               const NumberOf& numberOf) {
    std::vector<WindowInfo> list;
    for (const KWinWindowRecord& w : windows) {
        if (w.minimized || !w.onCurrentDesktop) continue;
        WindowInfo info;
        // Needed before the owner: a window without a pid takes its number negated, so number 7
        // gives ownerPID -7, which cannot equal a real, positive pid.
        info.number = numberOf(w.id);
        // A window without a known process stands for an application of its own.
        info.ownerPID = w.pid > 0 ? w.pid : -static_cast<std::int32_t>(info.number);
        if (!w.resourceClass.empty())
            info.ownerName = w.resourceClass;
        else if (!w.desktopFileName.empty())
            info.ownerName = w.desktopFileName;
        info.title = w.caption;
        const Rect logical{w.x, w.y, w.width, w.height};
        // The index is -1 when the script gave none, and it can exceed the list when the two
        // answers differ. Such a window keeps its logical frame unscaled.
        const bool known = w.screen >= 0 && static_cast<std::size_t>(w.screen) < screens.size();
        info.bounds =
            known ? screens[static_cast<std::size_t>(w.screen)].toDevice(logical) : logical;
        info.layer = w.keepAbove ? 3 : 0;
        list.push_back(std::move(info));
    }
    return list;
}

}  // namespace kivrel
