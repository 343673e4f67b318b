#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Rect.h"

namespace kivrel {

/// A view of the overlay as the agent's logic arranges it: a frame in its superview's
/// coordinates (origin bottom-left, y upward), subviews, visibility and opacity. The
/// platform's views draw the tree; tests read it.
class ViewNode : public std::enable_shared_from_this<ViewNode> {
public:
    virtual ~ViewNode() = default;

    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& frame) { frame_ = frame; }
    void setFrameOrigin(const Point& origin) {
        frame_.x = origin.x;
        frame_.y = origin.y;
    }
    /// The view's own coordinate space: origin (0, 0), the frame's size.
    Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }

    bool hidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    float alpha() const { return alpha_; }
    void setAlpha(float alpha) { alpha_ = alpha; }
    /// Which margins and sizes follow the superview's size (the platform's mask bits).
    std::uint32_t autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(std::uint32_t mask) { autoresizingMask_ = mask; }

    const std::vector<std::shared_ptr<ViewNode>>& subviews() const { return subviews_; }
    ViewNode* superview() const { return superview_; }
    void addSubview(const std::shared_ptr<ViewNode>& view);
    void removeFromSuperview();
    bool isSubviewOf(const ViewNode& view) const { return superview_ == &view; }

private:
    Rect frame_;
    bool hidden_ = false;
    float alpha_ = 1;
    std::uint32_t autoresizingMask_ = 0;
    std::vector<std::shared_ptr<ViewNode>> subviews_;
    ViewNode* superview_ = nullptr;
};

}  // namespace kivrel
