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
    superview_ = nullptr;
    // The parent's list may hold the last reference: keep this view alive while it leaves.
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const std::shared_ptr<ViewNode>& v) { return v.get() == this; });
    if (it == siblings.end()) return;
    std::shared_ptr<ViewNode> self = *it;
    siblings.erase(it);
}

}  // namespace kivrel
