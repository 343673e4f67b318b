#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Screens.h"
#include "platform/WindowList.h"

namespace kivrel {

/// A desktop in memory: windows front to back and the screens. It answers the window
/// list and screen questions as the real system does, so the logic cannot tell it
/// from a real desktop; tests add, move, restack and close windows on it.
class SimDesktop : public WindowList, public Screens {
public:
    struct Window {
        WindowInfo info;            // bounds in the top-left-origin space
        bool desktopElement = false; // the desktop's own windows (icons, background)
    };

    SimDesktop();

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
    void setWindowListAvailable(bool available) { listAvailable_ = available; }
    const std::vector<Window>& windows() const { return windows_; }
    const Window* window(std::uint32_t number) const;
    /// The frontmost on-screen window, 0 when none.
    std::uint32_t frontWindow() const;

    std::optional<std::vector<WindowInfo>> copyWindowInfo(std::uint32_t options,
                                                          std::uint32_t relativeToWindow) override;
    float mainScreenHeight() override;
    std::vector<Rect> screenFrames() override { return screens_; }

private:
    std::vector<Window>::iterator find(std::uint32_t number);

    std::vector<Window> windows_;
    std::vector<Rect> screens_;
    std::optional<float> mainScreenHeight_;
    bool listAvailable_ = true;
};

}  // namespace kivrel
