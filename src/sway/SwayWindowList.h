#pragma once

#include <functional>

#include "platform/Screens.h"
#include "platform/WindowList.h"
#include "sway/SwayIpc.h"
#include "sway/SwayTree.h"

namespace kivrel {

/// The windows and screens of a sway session, read with `get_tree` and `get_outputs`
/// (see `SwayTree` for how the tree maps onto the window list). Windows of the agent's
/// own that take no part in a selection (its overlay) are left out.
class SwayWindowList : public WindowList, public Screens {
public:
    using Exclude = std::function<bool(const WindowInfo&)>;
    SwayWindowList(SwayIpc& ipc, Exclude exclude) : ipc_(ipc), exclude_(std::move(exclude)) {}

    std::optional<std::vector<WindowInfo>> copyWindowInfo(std::uint32_t options,
                                                          std::uint32_t relativeToWindow) override;
    std::uint32_t focusedWindow() override { return focused_; }

    float mainScreenHeight() override;
    std::vector<Rect> screenFrames() override;

    /// Answers kept for a turn of the agent's event loop (until it next sleeps, or the
    /// agent changed the desktop): what a selection reads several times (the tree, the
    /// outputs) is asked once. Off by default: every question is asked anew.
    void keepAnswersForATurn() { perTurn_ = true; }
    void newTurn() {
        windows_.reset();
        outputs_.reset();
    }

    /// Every window of the visible workspaces, front to back (nothing when sway does not
    /// answer).
    std::optional<std::vector<WindowInfo>> allWindows();
    /// The outputs, the main one (the one at the layout's origin, else the first) first.
    std::vector<SwayOutput> outputs();

private:
    SwayIpc& ipc_;
    Exclude exclude_;
    std::uint32_t focused_ = 0;
    bool perTurn_ = false;
    std::optional<std::vector<WindowInfo>> windows_;  // as read this turn
    std::optional<std::vector<SwayOutput>> outputs_;
};

}  // namespace kivrel
