#pragma once

#include <functional>
#include <string>

namespace kivrel {

/// The hints of the tutorial, each hidden until its step.
enum class TutorialHint { Step1, Step2, Step4, Step6, Step10, Step12 };

/// The tutorial's three small windows of the agent's own (application "Kivrel", at the
/// floating level), as the controller drives them.
class TutorialWindows {
public:
    /// What the windows' controls and close buttons ask of the controller.
    struct Actions {
        /// A window is about to close (its close button); the windows close after.
        std::function<void()> windowShouldClose;
        std::function<void()> feedback;
        std::function<void()> launchPrefs;
        std::function<void(bool)> hideHUD;
    };

    virtual ~TutorialWindows() = default;
    /// Makes a fresh copy of the three windows, every hint hidden, at the floating level.
    virtual void open(Actions actions) = 0;
    /// The first window in front and focused, the second below it, the third below that.
    virtual void orderFront() = 0;
    virtual void setHintVisible(TutorialHint hint, bool visible) = 0;
    /// The first window shows the completion view under that title.
    virtual void showCompletion(const std::string& title) = 0;
    /// Closes the three windows (nothing when they are not open).
    virtual void close() = 0;
};

}  // namespace kivrel
