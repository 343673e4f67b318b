#pragma once

#include <map>

#include "platform/Accessibility.h"
#include "platform/Processes.h"
#include "platform/Sound.h"
#include "platform/WindowCapture.h"
#include "x11/X11WindowList.h"
#include "x11/XcbConnection.h"

namespace kivrel {

/// The applications of an X11 desktop, as the accessibility and process services see
/// them: an application's windows are the managed windows of its process, front to
/// back, with their frames (a window whose process is unknown is an application of
/// its own, see `X11WindowList::windowAsApplication`); raising restacks a window above its
/// siblings; bringing an application forward activates its windows through the window manager (as a
/// pager does). Also the bell and pictures of windows.
class X11Applications : public Accessibility, public Processes, public WindowCapture, public Sound {
public:
    X11Applications(XcbConnection& connection, X11WindowList& windows)
        : x_(connection), windows_(windows) {}

    // Accessibility.
    bool isEnabled() override { return true; }
    std::optional<std::vector<AXWindow>> windowsOfApplication(std::int32_t pid) override;
    bool raise(std::int32_t pid, std::uint64_t element) override;

    // Processes.
    bool exists(std::int32_t pid) override;
    bool setFrontProcess(std::int32_t pid, bool frontWindowOnly) override;
    std::shared_ptr<const PlatformImage> applicationIcon(std::int32_t pid) override;
    void activateAgent() override {}
    void hideAgent() override {}
    /// The application of the window the window manager calls active.
    std::optional<std::string> frontmostBundleIdentifier() override;

    // Window content and the bell.
    std::shared_ptr<const PlatformImage> captureWindow(std::uint32_t windowID) override;
    void beep() override;

    /// Brings the window in front and makes it the active one, as a pager asks.
    void activate(xcb_window_t window);

private:
    void activateNow(xcb_window_t window);
    std::vector<xcb_window_t> windowsOf(std::int32_t pid);

    XcbConnection& x_;
    X11WindowList& windows_;
    /// The window each application raised last: the window manager may not have
    /// restacked it yet when the application is brought forward right after.
    std::map<std::int32_t, xcb_window_t> raised_;
};

}  // namespace kivrel
