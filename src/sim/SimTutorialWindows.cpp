/*
 * Shows the tutorial as three desktop windows and records its hints, keys, completion and
 * callbacks. open starts from a clean state and adds the windows, and close removes them. Hints
 * and the completion change only the record and the trace, not the desktop. A user's click goes
 * through clickClose, which tells the tutorial's owner before the windows go.
 */
#include "sim/SimTutorialWindows.h"

namespace kivrel {

namespace {

constexpr std::int32_t kFloatingLevel = 3;

WindowInfo tutorialWindow(std::uint32_t number, const char* title, Rect topLeftFrame) {
    WindowInfo w;
    w.number = number;
    w.ownerPID = SimTutorialWindows::kAgentPid;
    w.ownerName = "Kivrel";
    w.title = title;
    w.bounds = topLeftFrame;
    w.layer = kFloatingLevel;
    return w;
}

}  // namespace

void SimTutorialWindows::open(Actions actions, const TutorialKeys& keys) {
    // Opening again first removes the old windows, as the new ones use the same numbers.
    close();
    actions_ = std::move(actions);
    keys_ = keys;
    hints_.clear();
    completionTitle_.clear();
    if (!desktop_.application(kAgentPid)) desktop_.addApplication(kAgentPid, "Kivrel");
    // Top-left frames: the second right of the first, the third under the first.
    desktop_.addWindowInFront(tutorialWindow(kThird, "Kivrel Tutorial 3", {150, 320, 240, 200}));
    desktop_.addWindowInFront(tutorialWindow(kSecond, "Kivrel Tutorial 2", {480, 200, 320, 220}));
    // Added last, so that the first window ends up in front.
    desktop_.addWindowInFront(tutorialWindow(kFirst, "Kivrel Tutorial 1", {100, 200, 320, 220}));
    open_ = true;
    ++opened_;
    if (trace_) trace_->add("tutorial opened");
}

void SimTutorialWindows::setHintVisible(TutorialHint hint, bool visible) {
    // Indexed by the hint's integer value, so the order must match TutorialHint, and a hint added
    // there needs a name here.
    static const char* const kNames[] = {"1", "2", "4", "6", "10", "12"};
    const bool was = hints_.count(hint) != 0;
    if (visible)
        hints_.insert(hint);
    else
        hints_.erase(hint);
    // Showing a hint that already shows, or hiding a hidden one, adds no line.
    if (trace_ && was != visible)
        trace_->add(std::string("tutorial hint ") + kNames[static_cast<int>(hint)] +
                    (visible ? " shown" : " hidden"));
}

void SimTutorialWindows::showCompletion(const std::string& title, bool hideHUD) {
    // An empty title means that no completion has shown since open, so the first call sets the
    // flag and later ones change only the title.
    if (completionTitle_.empty()) completionHidesHUD_ = hideHUD;
    completionTitle_ = title;
    if (trace_) trace_->add("tutorial complete \"" + title + "\"");
}

void SimTutorialWindows::orderFront() {
    // Raised from back to front, which leaves the first window on top.
    for (std::uint32_t w : {kThird, kSecond, kFirst}) desktop_.bringToFront(w);
    desktop_.setActiveApplication(kAgentPid);
}

void SimTutorialWindows::close() {
    if (!open_) return;
    for (std::uint32_t w : {kFirst, kSecond, kThird}) desktop_.closeWindow(w);
    open_ = false;
    if (trace_) trace_->add("tutorial closed");
}

void SimTutorialWindows::clickClose() {
    if (actions_.windowShouldClose) actions_.windowShouldClose();
    // Does nothing when the callback has already closed the windows.
    close();
}

}  // namespace kivrel
