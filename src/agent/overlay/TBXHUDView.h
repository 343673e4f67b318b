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
    /// 64-point icon; loads the icon. `scale` is the number of device pixels in a point
    /// on the window's screen: the panel's frames, fonts and corners are in device pixels,
    /// as the window list is.
    void sizeForWindowID(std::uint32_t windowID, const TBXWindowArray& windows, TextMeasurer& text,
                         Processes& processes, float scale = 1);
    /// Loads the icon of the window's application into the icon view.
    void setImageForWindowID(std::uint32_t windowID, const TBXWindowArray& windows,
                             Processes& processes);

    std::uint32_t winID() const { return winID_; }
    /// Device pixels per point, as laid out.
    float scale() const { return scale_; }
    /// The sizes of the two lines' fonts and of the corners' radius, in device pixels.
    float appNameSize() const { return kAppNameSize * scale_; }
    float windowTitleSize() const { return kWindowTitleSize * scale_; }
    float cornerRadius() const { return kCornerRadius * scale_; }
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
    float scale_ = 1;
    std::string appName_;
    std::string windowTitle_;
    Rect appFrame_;
    Rect windowFrame_;
    Rect iconFrame_;
    std::shared_ptr<const PlatformImage> icon_;
};

}  // namespace kivrel
