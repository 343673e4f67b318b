/*
 * Keeps the highlight's frame and visibility and writes a trace line when what is on screen
 * changes.
 */
#include "sim/SimHighlightWindow.h"

#include <sstream>

namespace kivrel {

namespace {

std::string describe(const Rect& r) {
    std::ostringstream out;
    out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
    return out.str();
}

}  // namespace

void SimHighlightWindow::note(const std::string& what) {
    if (trace_) trace_->add(what);
}

void SimHighlightWindow::setFrame(const Rect& frame, bool) {
    const bool moved = frame != frame_;
    frame_ = frame;
    // A move while hidden stays untold; the next showing reports the latest frame.
    if (visible_ && moved) note("highlight at " + describe(frame_));
}

void SimHighlightWindow::orderFrontAndMakeKey() {
    ++orderedFront_;
    // Must run before visible_ is set, or the showing would go untold.
    if (!visible_) note("highlight shown at " + describe(frame_));
    visible_ = true;
}

void SimHighlightWindow::orderOut() {
    if (visible_) note("highlight hidden");
    visible_ = false;
}

}  // namespace kivrel
