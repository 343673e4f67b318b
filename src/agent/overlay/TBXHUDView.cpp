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
                                 TextMeasurer& text, Processes& processes, float scale) {
    winID_ = windowID;
    scale_ = scale > 0 ? scale : 1.0f;
    const float s = scale_;
    appName_ = windows.AppForWindowWithID(windowID);
    windowTitle_ = windows.NameForWindowWithID(windowID);
    Size app = text.measure(appName_, appNameSize());
    Size title = text.measure(windowTitle_, windowTitleSize());
    app.width = std::min(app.width, kMaxLineWidth * s);
    title.width = std::min(title.width, kMaxLineWidth * s);
    appFrame_ = {kAppNameOrigin.x * s, kAppNameOrigin.y * s, app.width, app.height};
    windowFrame_ = {kWindowTitleOrigin.x * s, kWindowTitleOrigin.y * s, title.width, title.height};

    // An empty line has no area and takes no part in the union.
    const Rect iconArea{0, 0, kIconArea.width * s, kIconArea.height * s};
    Rect u = unionRect(unionRect(iconArea, appFrame_), windowFrame_);
    u = insetRect(u, -kMargin * s, -kMargin * s);
    u.x = 0;
    u.y = 0;
    u.width += kExtraWidth * s;
    u.width = std::ceil(u.width);
    u.height = std::ceil(u.height);
    setFrame(u);

    iconFrame_ = {kMargin * s, kMargin * s, iconArea.width, iconArea.height};
    icon_.reset();
    setImageForWindowID(windowID, windows, processes);
}

void TBXHUDView::setImageForWindowID(std::uint32_t windowID, const TBXWindowArray& windows,
                                     Processes& processes) {
    icon_ = processes.applicationIcon(windows.PIDForWindowID(windowID));
}

}  // namespace kivrel
