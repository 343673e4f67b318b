#include "agent/overlay/TBXHUDView.h"

#include <algorithm>
#include <cmath>

namespace kivrel {

namespace {

const Rect kIconArea{0, 0, 64, 64};
const Point kAppNameOrigin{76, 38};
const Point kWindowTitleOrigin{76, 21};
constexpr float kMargin = 6;
constexpr float kExtraWidth = 3;
// The widest a line of the panel gets; a longer title or name is cut short with an
// ellipsis where it is drawn, so that the panel (and the overlay around it) stays on
// the screen whatever a window calls itself.
constexpr float kMaxLineWidth = 600;

}  // namespace

void TBXHUDView::sizeForWindowID(std::uint32_t windowID, const TBXWindowArray& windows,
                                 TextMeasurer& text, Processes& processes) {
    winID_ = windowID;
    appName_ = windows.AppForWindowWithID(windowID);
    windowTitle_ = windows.NameForWindowWithID(windowID);
    Size app = text.measure(appName_, kAppNameSize);
    Size title = text.measure(windowTitle_, kWindowTitleSize);
    app.width = std::min(app.width, kMaxLineWidth);
    title.width = std::min(title.width, kMaxLineWidth);
    appFrame_ = {kAppNameOrigin.x, kAppNameOrigin.y, app.width, app.height};
    windowFrame_ = {kWindowTitleOrigin.x, kWindowTitleOrigin.y, title.width, title.height};

    // An empty line has no area and takes no part in the union.
    Rect u = unionRect(unionRect(kIconArea, appFrame_), windowFrame_);
    u = insetRect(u, -kMargin, -kMargin);
    u.x = 0;
    u.y = 0;
    u.width += kExtraWidth;
    u.width = std::ceil(u.width);
    u.height = std::ceil(u.height);
    setFrame(u);

    iconFrame_ = {kMargin, kMargin, 64, 64};
    icon_.reset();
    setImageForWindowID(windowID, windows, processes);
}

void TBXHUDView::setImageForWindowID(std::uint32_t windowID, const TBXWindowArray& windows,
                                     Processes& processes) {
    icon_ = processes.applicationIcon(windows.PIDForWindowID(windowID));
}

}  // namespace kivrel
