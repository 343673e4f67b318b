/*
 * Keeps the overlay window's state and hands the whole window to the display at each redraw, so
 * state has to be set before display() is called.
 */
#include "agent/overlay/TBXTransparentWindow.h"

#include "agent/overlay/OverlayDisplay.h"

namespace kivrel {

TBXTransparentWindow::TBXTransparentWindow(OverlayDisplay& display,
                                           std::shared_ptr<TBXOverlayView> content)
    : display_(display), content_(std::move(content)) {}

void TBXTransparentWindow::setFrame(const Rect& frame, bool redisplay) {
    frame_ = frame;
    content_->setFrame({0, 0, frame.width, frame.height});
    if (redisplay) display();
}

void TBXTransparentWindow::setLevel(std::int32_t level) {
    level_ = level;
    // While the window is hidden the level is only stored; the redraw in orderFront passes it on.
    if (visible_) display();
}

void TBXTransparentWindow::orderFront() {
    visible_ = true;
    display();
}

void TBXTransparentWindow::orderOut() {
    if (!visible_) return;
    // Cleared before display(), so that the update finds the window no longer visible.
    visible_ = false;
    display();
}

void TBXTransparentWindow::display() {
    display_.update(*this);
}

bool TBXTransparentWindow::displayEasesItself() const {
    return display_.easesItself();
}

float TBXTransparentWindow::backingScaleFactor(const Rect& frame) const {
    const float scale = display_.backingScaleFactor(frame);
    return scale > 0 ? scale : 1.0f;
}

}  // namespace kivrel
