#pragma once

#include "platform/PreferencesHost.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// The settings host's window and colour panel as numbers, and what the pane asked of it.
class SimPreferencesHost : public PreferencesHost {
public:
    void setTrace(SimTrace* trace) { trace_ = trace; }

    Rect windowFrame() override { return frame; }
    void activateIgnoringOtherApps() override {
        ++activations;
        if (trace_) trace_->add("System Preferences in front");
    }
    void terminate() override {
        terminated = true;
        if (trace_) trace_->add("System Preferences terminates");
    }
    float colorPanelHeight() override { return panelHeight; }
    void setColorPanelOrigin(const Point& origin) override { panelOrigin = origin; }
    /// Answers with `chosenColor`; remembers where the panel was when it showed.
    std::optional<Color> chooseColor(const Color& current) override {
        shownAt = panelOrigin;
        shownWith = current;
        return chosenColor;
    }

    Rect frame{100, 200, 600, 400};
    float panelHeight = 300;
    Point panelOrigin;
    std::optional<Color> chosenColor;
    std::optional<Point> shownAt;
    Color shownWith;
    int activations = 0;
    bool terminated = false;

private:
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
