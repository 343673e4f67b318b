/*
 * Turns the overlay window's state into one line of text and compares it with the previous line,
 * so the trace gets an entry when the text differs rather than at each update. The panel named in
 * that line is found by walking the view tree. The update count and the easings grow on each call,
 * even when nothing is traced.
 */
#include "sim/SimOverlayDisplay.h"

#include <cmath>
#include <cstdio>

#include "agent/overlay/TBXHUDView.h"

namespace kivrel {

namespace {

std::string number(float v) {
    char text[32];
    // Whole values print without decimals, so 3 gives "3" and 2.5 gives "2.5".
    if (v == std::round(v))
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(v));
    else
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
    return text;
}

std::string rect(const Rect& r) {
    return "(" + number(r.x) + ", " + number(r.y) + ", " + number(r.width) + ", " +
           number(r.height) + ")";
}

const TBXHUDView* visiblePanel(const ViewNode& view) {
    // A hidden view ends the search for its whole subtree, even with an unhidden panel inside.
    if (view.hidden()) return nullptr;
    if (auto* panel = dynamic_cast<const TBXHUDView*>(&view)) return panel;
    // The latest container holds the panel that stays on screen.
    for (auto it = view.subviews().rbegin(); it != view.subviews().rend(); ++it)
        if (const TBXHUDView* panel = visiblePanel(**it)) return panel;
    return nullptr;
}

}  // namespace

std::string SimOverlayDisplay::panelText(const TBXTransparentWindow& window) {
    const TBXHUDView* panel = visiblePanel(window.contentView());
    if (!panel) return {};
    return panel->appName() + " / " + panel->windowTitle();
}

void SimOverlayDisplay::update(const TBXTransparentWindow& window) {
    ++updates_;
    easings_.push_back(window.easing());
    std::string state;
    if (window.isVisible()) {
        const TBXOverlayView& view = window.contentView();
        state = "overlay " + rect(window.frame()) + " level " + std::to_string(window.level());
        if (view.xInset() != 0 || view.yInset() != 0)
            state += " insets (" + number(view.xInset()) + ", " + number(view.yInset()) + ")";
        std::string panel = panelText(window);
        state += panel.empty() ? ", no panel" : ", panel \"" + panel + "\"";
        if (view.preview()) state += ", with content";
    } else {
        state = "overlay hidden";
    }
    if (state == last_) return;
    // Nothing to tell when the overlay was and stays hidden.
    if (!window.isVisible() && (last_.empty() || last_ == "overlay hidden")) {
        // Remembers a first hidden state quietly; a later showing then differs from it and is
        // traced.
        last_ = state;
        return;
    }
    last_ = state;
    if (trace_) trace_->add(state);
}

}  // namespace kivrel
