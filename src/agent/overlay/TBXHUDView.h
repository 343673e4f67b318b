#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "agent/overlay/ViewNode.h"
#include "model/TBXWindowArray.h"
#include "platform/PlatformImage.h"
#include "platform/Processes.h"
#include "platform/TextMeasurer.h"

namespace kivrel {

/// The heads-up panel: the selected window's application icon, the application's name
/// and the window's title on a dark, rounded panel.
///
///     +--------------------------------------+
///     | +------+  Application name (16 pt)   |
///     | | icon |  Window title (14 pt)       |
///     | +------+                             |
///     +--------------------------------------+
class TBXHUDView : public ViewNode {
public:
    static constexpr float kAppNameSize = 16;
    static constexpr float kWindowTitleSize = 14;
    static constexpr float kCornerRadius = 12;

    /// Lays the panel out for the window: takes its application's name and its title
    /// from the window list, measures both lines and sizes the panel to hold them and the
    /// 64-point icon; loads the icon.
    void sizeForWindowID(std::uint32_t windowID, const TBXWindowArray& windows, TextMeasurer& text,
                         Processes& processes);
    /// Loads the icon of the window's application into the icon view.
    void setImageForWindowID(std::uint32_t windowID, const TBXWindowArray& windows,
                             Processes& processes);

    std::uint32_t winID() const { return winID_; }
    const Rect& appFrame() const { return appFrame_; }
    const Rect& windowFrame() const { return windowFrame_; }
    /// The icon view's frame and image (none when the application cannot be found).
    const Rect& iconFrame() const { return iconFrame_; }
    const std::shared_ptr<const PlatformImage>& applicationImage() const { return icon_; }
    /// The texts as the panel was laid out with them.
    const std::string& appName() const { return appName_; }
    const std::string& windowTitle() const { return windowTitle_; }

private:
    std::uint32_t winID_ = 0;
    std::string appName_;
    std::string windowTitle_;
    Rect appFrame_;
    Rect windowFrame_;
    Rect iconFrame_;
    std::shared_ptr<const PlatformImage> icon_;
};

}  // namespace kivrel
