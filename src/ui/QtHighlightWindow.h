#pragma once

#include <memory>

#include "agent/HighlightWindow.h"
#include "platform/Screens.h"
#include "ui/TBXHighlightView.h"

namespace kivrel {

/// The access guide's highlight as a borderless Qt window that stays above the others,
/// lets clicks through to the checkbox below it and never takes the keyboard (the user
/// must be able to tick the box).
class QtHighlightWindow : public HighlightWindow {
public:
    explicit QtHighlightWindow(Screens& screens);
    ~QtHighlightWindow() override;

    void setAlphaValue(double alpha) override;
    void setFrame(const Rect& frame, bool display) override;
    void orderFrontAndMakeKey() override;
    void orderOut() override;

    TBXHighlightView& view() { return *view_; }

private:
    Screens& screens_;
    std::unique_ptr<TBXHighlightView> view_;
};

}  // namespace kivrel
