#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Screens.h"
#include "platform/WindowList.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// A desktop in memory: windows front to back, the screens, the running applications
/// and which of them is active. It answers the window list and screen questions as the
/// real system does, so the logic cannot tell it from a real desktop; tests add, move,
/// restack and close windows on it and read what happened.
class SimDesktop : public WindowList, public Screens {
public:
    struct Window {
        WindowInfo info;              // bounds in the top-left-origin space
        bool desktopElement = false;  // the desktop's own windows (icons, background)
    };

    struct Application {
        std::int32_t pid = 0;
        std::string name;
        /// The identifier of its bundle; empty for none.
        std::string bundleIdentifier;
        bool running = true;
        /// The application's file has an icon (else the generic one is used).
        bool hasIcon = true;
        /// The application's file can be found at all.
        bool bundleFound = true;
        /// It tells assistive software about its windows.
        bool publishesWindows = true;
        /// It refuses to raise its windows on request.
        bool refusesRaise = false;
    };

    /// A key event that reached an application.
    struct KeyDelivery {
        std::int32_t pid;
        std::uint16_t keyCode;
        bool down;
        bool synthetic;
        bool operator==(const KeyDelivery&) const = default;
    };

    SimDesktop();

    void setTrace(SimTrace* trace) { trace_ = trace; }

    // Screens: frames in Kivrel's bottom-left space, main screen first.
    void setScreens(std::vector<Rect> frames);
    /// By default the height of the first screen.
    void setMainScreenHeight(float height) { mainScreenHeight_ = height; }

    // Windows.
    void addWindowAtBack(const WindowInfo& window, bool desktopElement = false);
    void addWindowInFront(const WindowInfo& window, bool desktopElement = false);
    bool moveWindow(std::uint32_t number, const Rect& bounds);
    bool bringToFront(std::uint32_t number);
    bool closeWindow(std::uint32_t number);
    bool setWindowTitle(std::uint32_t number, const std::string& title);
    void setWindowListAvailable(bool available) { listAvailable_ = available; }
    const std::vector<Window>& windows() const { return windows_; }
    const Window* window(std::uint32_t number) const;
    /// The frontmost on-screen window, 0 when none.
    std::uint32_t frontWindow() const;
    /// The window numbers front to back.
    std::vector<std::uint32_t> stackingOrder() const;

    // Applications.
    Application& addApplication(std::int32_t pid, const std::string& name);
    Application* application(std::int32_t pid);
    /// Every application that ever ran, by process number.
    const std::map<std::int32_t, Application>& applications() const { return applications_; }
    std::int32_t activeApplication() const { return activePid_; }
    void setActiveApplication(std::int32_t pid) { activePid_ = pid; }
    /// The application's windows, front to back.
    std::vector<std::uint32_t> windowsOfApplication(std::int32_t pid) const;
    /// Puts the window in front of its application's other windows.
    bool raiseWithinApplication(std::uint32_t number);
    /// Makes the application active, bringing all its windows or only its frontmost to
    /// the front of the desktop.
    bool bringApplicationForward(std::int32_t pid, bool frontWindowOnly);
    /// A key event that no tap consumed reaches the active application.
    void deliverKey(std::uint16_t keyCode, bool down, bool synthetic);
    const std::vector<KeyDelivery>& keysDelivered() const { return keys_; }

    std::optional<std::vector<WindowInfo>> copyWindowInfo(std::uint32_t options,
                                                          std::uint32_t relativeToWindow) override;
    /// The front window, unless a test gave the focus to another one (as a tiling window
    /// manager does without restacking); bringing a window forward moves the focus there.
    std::uint32_t focusedWindow() override;
    void setFocusedWindow(std::uint32_t window) { focus_ = window; }
    float mainScreenHeight() override;
    std::vector<Rect> screenFrames() override { return screens_; }

private:
    std::optional<std::uint32_t> focus_;
    std::vector<Window>::iterator find(std::uint32_t number);
    void note(const std::string& what);
    std::string describe(std::uint32_t number) const;

    std::vector<Window> windows_;
    std::vector<Rect> screens_;
    std::optional<float> mainScreenHeight_;
    bool listAvailable_ = true;
    std::map<std::int32_t, Application> applications_;
    std::int32_t activePid_ = 0;
    std::vector<KeyDelivery> keys_;
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
