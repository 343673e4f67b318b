#pragma once

#include <memory>
#include <vector>

#include "agent/overlay/ViewNode.h"
#include "base/Color.h"
#include "platform/PlatformImage.h"
#include "platform/WindowCapture.h"

namespace kivrel {

/// One element of a drawing path.
struct PathElement {
    enum Kind { kMove, kLine, kCurve, kClose } kind;
    Point to;
    Point control1, control2;  // curves only
    bool operator==(const PathElement&) const = default;
};

/// The selection overlay: outlines the selected window one point inside its frame with
/// rounded top corners, tints it with the overlay colour, and can show the window's
/// content under the tint. `xInset` and `yInset` say how far inside the view's bounds
/// the selected window's frame lies (non-zero when the overlay was widened to hold the
/// panel).
class TBXOverlayView : public ViewNode {
public:
    TBXOverlayView();

    const Color& frameColor() const { return frameColor_; }
    void setFrameColor(const Color& c) { frameColor_ = c; }
    float xInset() const { return xInset_; }
    float yInset() const { return yInset_; }
    void setXInset(float x) { xInset_ = x; }
    void setYInset(float y) { yInset_ = y; }
    const std::shared_ptr<const PlatformImage>& preview() const { return preview_; }

    /// Captures the window's content as the preview (none when it cannot be taken).
    void setImageFor(std::uint32_t windowID, WindowCapture& capture);
    void removeImage() { preview_.reset(); }

    /// The outline: one point inside the inset bounds, top corners rounded over 10 points.
    std::vector<PathElement> outlinePath() const;
    static constexpr float kOutlineWidth = 1.0f;
    /// The outline's colour: the overlay colour's hue and saturation at half brightness.
    Color strokeColor() const;
    /// The tint: the overlay colour at a quarter opacity.
    Color fillColor() const;

    /// The system's blue, the colour until the owner sets its own.
    static const Color kSystemBlue;

private:
    Color frameColor_;
    float xInset_ = 0;
    float yInset_ = 0;
    std::shared_ptr<const PlatformImage> preview_;
};

}  // namespace kivrel
