// Placing the overlay and its panel on the selected window, moving it, and keeping it
// there while the window moves or closes.
#include <algorithm>

#include "agent/OverlayPlacement.h"
#include "agent/TBXWindowController.h"
#include "base/Constants.h"

namespace kivrel {

namespace {

// Flexible left, right, bottom and top margins: the panel keeps its size.
constexpr std::uint32_t kFlexibleMargins = 45;

/// Where the window is now (bottom-left origin), as the window list says; nothing when
/// it has gone.
std::optional<Rect> frameNow(WindowList& windowList, Screens& screens, std::uint32_t windowID) {
    auto list = windowList.copyWindowInfo(window_list_option::kIncludingWindow, windowID);
    if (!list || list->empty()) return std::nullopt;
    return fromTopLeftOrigin(list->front().bounds, screens.mainScreenHeight());
}

}  // namespace

std::int32_t TBXWindowController::overlayLevelForWindowID(std::uint32_t windowID) const {
    return OverlayPlacement::overlayLevel(windows_.levelForWindowWithID(windowID),
                                          TBXTransparentWindow::kFloatingWindowLevel + 1);
}

void TBXWindowController::applyLevelRule() {
    window_.setLevel(overlayLevelForWindowID(currentWindowID_));
}

bool TBXWindowController::shouldShowHUD() {
    return !settings_.hideHUD && !tutorialMode_;
}

bool TBXWindowController::shouldShowContent() {
    return settings_.showContent;
}

void TBXWindowController::hideHUD(bool hide) {
    services_.preferences.setValue(TBXHideHUD, Value::boolean(hide), TBXKVAppID);
    services_.preferences.synchronize(TBXKVAppID);
    settings_.hideHUD = hide;
}

std::shared_ptr<ViewNode> TBXWindowController::createHUDContainerForWindowID(
    std::uint32_t windowID) {
    auto container = std::make_shared<ViewNode>();
    if (shouldShowHUD()) {
        auto panel = std::make_shared<TBXHUDView>();
        container->setAutoresizingMask(kFlexibleMargins);
        container->addSubview(panel);
        const float scale = window_.backingScaleFactor(windows_.rectForWindowWithID(windowID));
        panel->sizeForWindowID(windowID, windows_, services_.text, services_.processes, scale);
        container->setFrame(panel->frame());
    }
    const Rect r = windows_.rectForWindowWithID(windowID);
    container->setFrameOrigin(
        OverlayPlacement::panelOrigin(container->frame(), {r.width, r.height}));
    return container;
}

void TBXWindowController::setWindowFrameForWindowWithID(std::uint32_t windowID) {
    if (HUDContainerView_ && HUDContainerView_->isSubviewOf(*myOverlay_))
        HUDContainerView_->removeFromSuperview();
    HUDContainerView_ = createHUDContainerForWindowID(windowID);
    myOverlay_->addSubview(HUDContainerView_);
    const Rect r = windows_.rectForWindowWithID(windowID);
    window_.setFrame(r);
    // Widened around the window when the panel, whatever its place, is larger than it.
    const OverlayPlacement::Widened w =
        OverlayPlacement::widenedToHold(r, HUDContainerView_->bounds());
    Rect container = HUDContainerView_->frame();
    const Rect frame = overlayFrameHolding(r, container, w.dx, w.dy);
    HUDContainerView_->setFrameOrigin({container.x, container.y});
    window_.setFrame(frame);
}

Rect TBXWindowController::overlayFrameHolding(const Rect& window, Rect& container, float dx,
                                              float dy) {
    const OverlayPlacement::Placed placed = OverlayPlacement::keptOnScreen(
        window, {{insetRect(window, -dx, -dy), dx, dy}, {container.x, container.y}},
        {container.width, container.height}, services_.screens.screenFrames());
    container.x = placed.panelOrigin.x;
    container.y = placed.panelOrigin.y;
    myOverlay_->setXInset(placed.overlay.dx);
    myOverlay_->setYInset(placed.overlay.dy);
    return placed.overlay.frame;
}

void TBXWindowController::morphFromWindowID(std::uint32_t from, std::uint32_t to) {
    debugLog("    morphFromWindowID");
    if (windowMorph_ && windowMorph_->isAnimating()) windowMorph_->stop();
    oldHUDContainerView_ = createHUDContainerForWindowID(from);
    myOverlay_->addSubview(oldHUDContainerView_);
    if (HUDContainerView_) {
        while (!HUDContainerView_->subviews().empty())
            HUDContainerView_->subviews().back()->removeFromSuperview();
        // Emptied, it shows nothing and nothing refers to it again: it leaves the overlay
        // rather than pile up there for the life of the agent.
        HUDContainerView_->removeFromSuperview();
    }
    HUDContainerView_ = createHUDContainerForWindowID(to);
    myOverlay_->addSubview(HUDContainerView_);

    const Rect f0 = oldHUDContainerView_->frame();
    Rect f1 = HUDContainerView_->frame();
    const Rect target = windows_.rectForWindowWithID(to);
    const OverlayPlacement::Widened w = OverlayPlacement::widenedToHold(target, f1);
    const Rect r = overlayFrameHolding(target, f1, w.dx, w.dy);
    using Effect = ViewAnimation::Effect;
    windowMorph_ = std::make_unique<ViewAnimation>(
        services_.runLoop, window_,
        std::vector<ViewAnimation::Part>{{nullptr, std::nullopt, r, Effect::kNone},
                                         {oldHUDContainerView_, std::nullopt, f1, Effect::kFadeOut},
                                         {HUDContainerView_, f0, f1, Effect::kFadeIn}},
        kMorphDuration);
    // A faded-out panel is never shown again: it leaves the overlay when its fade ends.
    std::weak_ptr<ViewNode> faded = oldHUDContainerView_;
    windowMorph_->setOnEnd([faded] {
        if (auto view = faded.lock()) view->removeFromSuperview();
    });
    windowMorph_->start();
}

void TBXWindowController::moveOverlayToWindow(std::uint32_t target) {
    myOverlay_->removeImage();
    myOverlay_->setXInset(0);
    myOverlay_->setYInset(0);
    updatePreferences();
    if (target == 0) beepIfEnabled();
    debugLog("    moveOverlayToWindow:" + std::to_string(target));
    if (target != 0 && target != currentWindowID_) {
        if (settings_.animate && window_.displayEasesItself()) {
            // The display glides and fades at the screen's rate: it is shown the end.
            window_.setEasing(kMorphDuration);
            setWindowFrameForWindowWithID(target);
        } else if (settings_.animate) {
            morphFromWindowID(currentWindowID_, target);
        } else {
            setWindowFrameForWindowWithID(target);
        }
        currentWindowID_ = target;
        applyLevelRule();
        if (shouldShowContent()) myOverlay_->setImageFor(target, services_.windowCapture);
        if (openingPrefPane_) snap();
        openingPrefPane_ = false;
    } else {
        // The snapshot has the window where the selection found it: when it has moved
        // since, the overlay stays where the window is now, as the follow loop keeps it.
        const auto now = tutorialMode_
                             ? std::nullopt
                             : frameNow(services_.windowList, services_.screens, currentWindowID_);
        if (now && !(*now == windows_.rectForWindowWithID(currentWindowID_)))
            resizeWindowFrameToRect(*now);
        else
            setWindowFrameForWindowWithID(currentWindowID_);
        applyLevelRule();
    }
    window_.display();
    window_.setEasing(0);
}

void TBXWindowController::checkForWindowResizes() {
    if (tutorialMode_) return;
    if (!windowMorph_ || !windowMorph_->isAnimating()) {
        const auto w = frameNow(services_.windowList, services_.screens, currentWindowID_);
        if (!w) {
            // The selected window has gone: start again on a fresh snapshot.
            window_.orderOut();
            activateOverlay();
        } else if (!(myOverlay_->bounds() == *w)) {
            resizeWindowFrameToRect(*w);
        }
    }
    followSoon();
}

void TBXWindowController::followSoon() {
    // One follow loop per selection: a loop left from an earlier selection is replaced.
    services_.runLoop.cancelPreviousPerformRequests(this, kFollowSelector);
    if (currentlyActive_)
        services_.runLoop.performAfterDelay(this, kFollowSelector, kFollowInterval,
                                            [this] { checkForWindowResizes(); });
}

void TBXWindowController::resizeWindowFrameToRect(const Rect& r) {
    if (window_.frame() == kZeroRect) return;
    myOverlay_->setXInset(0);
    myOverlay_->setYInset(0);
    const Rect b = HUDContainerView_ ? HUDContainerView_->bounds() : kZeroRect;
    const OverlayPlacement::Widened w = OverlayPlacement::widenedToHold(r, b);
    const Point origin = OverlayPlacement::panelOrigin(b, {w.frame.width, w.frame.height});
    Rect container{origin.x, origin.y, b.width, b.height};
    const Rect e = overlayFrameHolding(r, container, w.dx, w.dy);
    if (HUDContainerView_) HUDContainerView_->setFrameOrigin({container.x, container.y});
    window_.setFrame(e);
}

}  // namespace kivrel
