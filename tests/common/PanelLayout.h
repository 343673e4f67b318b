#pragma once

#include <string>

#include "agent/overlay/TBXHUDView.h"
#include "sim/SimDesktop.h"

namespace kivrel::test {

/// A panel laid out for a desktop's only window, owned by `owner` and titled `title`.
inline TBXHUDView panelForWindow(SimDesktop& desktop, TBXWindowArray& windows, TextMeasurer& text,
                                 Processes& processes, const std::string& owner,
                                 const std::string& title) {
    WindowInfo w;
    w.number = 1;
    w.ownerPID = 7;
    w.ownerName = owner;
    w.title = title;
    w.bounds = {0, 0, 400, 300};
    desktop.closeWindow(1);
    desktop.addWindowAtBack(w);
    windows.setAllowedWindowTypes(21);
    windows.getWindows();
    TBXHUDView panel;
    panel.sizeForWindowID(1, windows, text, processes);
    return panel;
}

}  // namespace kivrel::test
