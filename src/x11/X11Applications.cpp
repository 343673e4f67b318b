#include "x11/X11Applications.h"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "linux/ArgbImage.h"
#include "linux/LinuxProcessList.h"
#include "linux/NamedIcon.h"

namespace kivrel {

namespace {
constexpr int kIconSize = 64;
}

std::vector<xcb_window_t> X11Applications::windowsOf(std::int32_t pid) {
    std::vector<xcb_window_t> mine;
    for (const auto& e : windows_.windowsOfProcess(pid))
        if (!e.desktopElement) mine.push_back(e.info.number);
    return mine;
}

std::optional<std::vector<AXWindow>> X11Applications::windowsOfApplication(std::int32_t pid) {
    if (pid == 0 || !exists(pid)) return std::nullopt;
    std::vector<AXWindow> list;
    for (const auto& e : windows_.windowsOfProcess(pid)) {
        if (e.desktopElement) continue;
        const Rect& b = e.info.bounds;
        list.push_back({e.info.number, Point{b.x, b.y}, Size{b.width, b.height}});
    }
    return list;
}

bool X11Applications::raise(std::int32_t pid, std::uint64_t element) {
    const auto window = static_cast<xcb_window_t>(element);
    bool ok;
    if (x_.hasEwmhWindowManager()) {
        // A request to the window manager is an event sent to the root window, which the
        // server does not check against the window it names: waiting for its answer
        // would cost a round trip and tell nothing. (An X error, were there one, is
        // logged as it arrives.)
        xcb_ewmh_request_restack_window(x_.ewmh(), x_.screenNumber(), window, XCB_NONE,
                                        XCB_STACK_MODE_ABOVE);
        ok = true;
    } else {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        ok = x_.check(
            xcb_configure_window_checked(x_.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above),
            "raising a window");
    }
    // The stacking read this turn is kept: bringing the application forward next puts
    // the raised window first (`raised_`) whether or not the window manager has
    // restacked it yet.
    if (ok) raised_[pid] = window;
    x_.flush();
    return ok;
}

bool X11Applications::exists(std::int32_t pid) {
    if (const xcb_window_t window = X11WindowList::windowOfApplication(pid)) {
        // A window standing for its own application lives as long as the window.
        XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            x_.get(), xcb_get_window_attributes(x_.get(), window), nullptr));
        return attributes != nullptr;
    }
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

std::optional<std::string> X11Applications::frontmostBundleIdentifier() {
    xcb_window_t active = XCB_NONE;
    if (!xcb_ewmh_get_active_window_reply(x_.ewmh(),
                                          xcb_ewmh_get_active_window(x_.ewmh(), x_.screenNumber()),
                                          &active, nullptr) ||
        active == XCB_NONE)
        return std::nullopt;
    for (const auto& e : windows_.allWindows())
        if (e.info.number == active)
            return LinuxProcessList::bundleIdentifierOfProcess(e.info.ownerPID);
    return std::nullopt;
}

void X11Applications::activate(xcb_window_t window) {
    activateNow(window);
    x_.newTurn();  // the stacking and focus change: what is read next is read anew
}

void X11Applications::activateNow(xcb_window_t window) {
    x_.log("       activating window " + std::to_string(window) + " at server time " +
           std::to_string(x_.lastServerTime()));
    if (x_.hasEwmhWindowManager()) {
        // Sent without waiting, as the raise above.
        xcb_ewmh_request_change_active_window(x_.ewmh(), x_.screenNumber(), window,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              x_.lastServerTime(), XCB_NONE);
        x_.flush();
        return;
    }
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    x_.check(xcb_configure_window_checked(x_.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above),
             "raising a window");
    x_.check(xcb_set_input_focus_checked(x_.get(), XCB_INPUT_FOCUS_POINTER_ROOT, window,
                                         x_.lastServerTime()),
             "focusing a window");
}

bool X11Applications::setFrontProcess(std::int32_t pid, bool frontWindowOnly) {
    if (!exists(pid)) return false;
    auto raised = raised_.find(pid);
    if (frontWindowOnly && raised != raised_.end()) {
        // The window raised just before is the application's front window: it comes
        // forward without the application's windows being listed again.
        activate(raised->second);
        raised_.erase(raised);
        return true;
    }
    std::vector<xcb_window_t> mine = windowsOf(pid);
    if (raised != raised_.end()) {
        // The window raised just before is the application's front window now.
        auto it = std::find(mine.begin(), mine.end(), raised->second);
        if (it != mine.end()) std::rotate(mine.begin(), it, it + 1);
        raised_.erase(raised);
    }
    if (mine.empty()) return false;
    if (frontWindowOnly) {
        activate(mine.front());
    } else {
        // From the back, so that the application's front window ends in front.
        for (auto it = mine.rbegin(); it != mine.rend(); ++it) activate(*it);
    }
    x_.flush();
    return true;
}

std::shared_ptr<const PlatformImage> X11Applications::applicationIcon(std::int32_t pid) {
    if (!exists(pid)) return nullptr;
    std::string className;
    for (const auto& e : windows_.windowsOfProcess(pid)) {
        xcb_ewmh_get_wm_icon_reply_t icons;
        if (xcb_ewmh_get_wm_icon_reply(x_.ewmh(), xcb_ewmh_get_wm_icon(x_.ewmh(), e.info.number),
                                       &icons, nullptr)) {
            // The smallest icon at least 64 wide, else the largest.
            std::shared_ptr<ArgbImage> best;
            for (auto it = xcb_ewmh_get_wm_icon_iterator(&icons); it.rem;
                 xcb_ewmh_get_wm_icon_next(&it)) {
                const int w = static_cast<int>(it.width), h = static_cast<int>(it.height);
                if (w <= 0 || h <= 0 || w > 1024 || h > 1024) continue;
                const bool better =
                    !best || (best->width() < kIconSize ? w > best->width()
                                                        : (w >= kIconSize && w < best->width()));
                if (better)
                    best = std::make_shared<ArgbImage>(
                        w, h,
                        std::vector<std::uint32_t>(it.data,
                                                   it.data + static_cast<std::size_t>(w) * h));
            }
            xcb_ewmh_get_wm_icon_reply_wipe(&icons);
            if (best) return best;
        }
        if (className.empty() && e.info.ownerName) className = *e.info.ownerName;
    }
    // The icon theme's icon of the application, else the generic one.
    std::string name = className;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return std::make_shared<NamedIcon>(name.empty() ? std::string(NamedIcon::kGenericApplication)
                                                    : name);
}

std::shared_ptr<const PlatformImage> X11Applications::captureWindow(std::uint32_t windowID) {
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x_.get(), xcb_get_geometry(x_.get(), windowID), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0) return nullptr;
    XcbReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(x_.get(),
                            xcb_get_image(x_.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, windowID, 0, 0,
                                          geometry->width, geometry->height, ~0u),
                            nullptr));
    const std::size_t count = static_cast<std::size_t>(geometry->width) * geometry->height;
    if (!image || image->depth < 24 ||
        static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < count * 4)
        return nullptr;
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    std::vector<std::uint32_t> pixels(data, data + count);
    for (std::uint32_t& p : pixels) p |= 0xFF000000u;  // opaque
    return std::make_shared<ArgbImage>(geometry->width, geometry->height, std::move(pixels));
}

void X11Applications::beep() {
    xcb_bell(x_.get(), 0);
    x_.flush();
}

}  // namespace kivrel
