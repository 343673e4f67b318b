/*
 * Converts what the shell reports into the window list's records and moves rectangles between a
 * monitor's logical pixels and device pixels. `windowsOf` filters the windows and places each
 * through its monitor's `toDevice`; `toLogical` goes the other way for the overlay.
 */
#include "gnome/GnomeRecords.h"

#include <algorithm>

namespace kivrel {

ScaledScreen GnomeMonitorRecord::scaled() const {
    return {{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
             static_cast<float>(height)},
            scale};
}

Rect GnomeMonitorRecord::device() const {
    return scaled().device();
}

Rect GnomeMonitorRecord::toDevice(const Rect& r) const {
    return scaled().toDevice(r);
}

// The monitor's corner stays fixed and only the distance from it shrinks. With x 1920 and scale 2,
// a device x of 2120 becomes 1920 + 200 / 2 = 2020, and a width of 400 becomes 200.
Rect GnomeMonitorRecord::toLogical(const Rect& r) const {
    const auto s = static_cast<float>(scale > 0 ? scale : 1);
    const auto left = static_cast<float>(x), top = static_cast<float>(y);
    return {left + (r.x - left) / s, top + (r.y - top) / s, r.width / s, r.height / s};
}

std::vector<WindowInfo> GnomeRecords::windowsOf(const std::vector<GnomeWindowRecord>& windows,
                                                const std::vector<GnomeMonitorRecord>& monitors,
                                                const NumberOf& numberOf) {
    std::vector<WindowInfo> list;
    for (const GnomeWindowRecord& w : windows) {
        if (w.minimized || !w.onCurrentWorkspace) continue;
        WindowInfo info;
        info.number = numberOf(w.id);
        // A window without a known process stands for an application of its own.
        info.ownerPID =
            w.pid > 0 ? static_cast<std::int32_t>(w.pid) : -static_cast<std::int32_t>(info.number);
        if (!w.wmClass.empty())
            info.ownerName = w.wmClass;
        else if (!w.appId.empty())
            info.ownerName = w.appId;
        info.title = w.title;
        const Rect logical{static_cast<float>(w.x), static_cast<float>(w.y),
                           static_cast<float>(w.width), static_cast<float>(w.height)};
        // `w.monitor` indexes `monitors`, so the list must keep the order the indices refer to,
        // which `mainFirst` may change. An index out of range leaves the bounds in logical pixels.
        const bool known = w.monitor >= 0 && static_cast<std::size_t>(w.monitor) < monitors.size();
        info.bounds =
            known ? monitors[static_cast<std::size_t>(w.monitor)].toDevice(logical) : logical;
        info.layer = w.above ? 3 : 0;
        list.push_back(std::move(info));
    }
    return list;
}

std::vector<GnomeMonitorRecord> GnomeRecords::mainFirst(std::vector<GnomeMonitorRecord> monitors) {
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](const GnomeMonitorRecord& m) { return m.primary; });
    return monitors;
}

}  // namespace kivrel
