#include "agent/overlay/ViewNode.h"

#include <algorithm>

namespace kivrel {

void ViewNode::addSubview(const std::shared_ptr<ViewNode>& view) {
    if (!view || view.get() == this) return;
    view->removeFromSuperview();
    view->superview_ = this;
    subviews_.push_back(view);
}

void ViewNode::removeFromSuperview() {
    if (!superview_) return;
    auto& siblings = superview_->subviews_;
    ViewNode* parent = superview_;
    superview_ = nullptr;
    // Keep this view alive while it leaves its parent's list.
    std::shared_ptr<ViewNode> self;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const std::shared_ptr<ViewNode>& v) { return v.get() == this; });
    if (it != siblings.end()) {
        self = *it;
        parent->subviews_.erase(it);
    }
}

}  // namespace kivrel
