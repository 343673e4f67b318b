#pragma once

#include <string>

#include "model/TBXWindowArray.h"
#include "sim/MemoryPreferences.h"
#include "sim/SimDesktop.h"

namespace kivrel::test {

/// A simulated desktop with one 1440 by 900 screen, settings in memory and a window
/// model on top. Windows are added front to back with frames in Kivrel's
/// bottom-left-origin space, as the algorithms see them.
struct DesktopFixture {
    SimDesktop desktop;
    MemoryPreferences settings;
    TBXWindowArray windows{{desktop, desktop, settings}};

    DesktopFixture() { windows.setAllowedWindowTypes(21); }

    WindowInfo& add(std::uint32_t number, const Rect& frame, std::string owner = "App",
                    std::optional<std::string> title = std::string("Window"),
                    std::int32_t layer = 0, std::int32_t sharing = 1) {
        WindowInfo w;
        w.number = number;
        w.ownerPID = static_cast<std::int32_t>(1000 + number);
        w.ownerName = std::move(owner);
        w.title = std::move(title);
        float height = desktop.mainScreenHeight();
        w.bounds = {frame.x, height - frame.y - frame.height, frame.width, frame.height};
        w.layer = layer;
        w.sharingState = sharing;
        desktop.addWindowAtBack(w);
        return const_cast<WindowInfo&>(desktop.windows().back().info);
    }

    /// Takes a snapshot and answers the kept window numbers, front to back.
    std::vector<std::uint32_t> snapshot() {
        windows.getWindows();
        std::vector<std::uint32_t> ids;
        for (const WindowRecord& r : windows.records()) ids.push_back(r.windowID);
        return ids;
    }

    void set(const std::string& key, const Value& value) {
        settings.setValue(key, value, "org.kivrel.Kivrel");
        settings.synchronize("org.kivrel.Kivrel");
    }
};

}  // namespace kivrel::test
