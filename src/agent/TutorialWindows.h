#pragma once

#include <functional>
#include <string>

namespace kivrel {

/// The hints of the tutorial, each hidden until its step.
enum class TutorialHint { Step1, Step2, Step4, Step6, Step10, Step12 };

/// The keys the hints name: those in force when the tutorial opens. Modifiers by their
/// glyphs, keys by what they type under the keyboard layout of the moment (arrows as
/// arrows).
struct TutorialKeys {
    std::string modifiers = "\u2303\u2325";  // ⌃⌥
    std::string right = "\u2192", down = "\u2193", left = "\u2190", up = "\u2191", under = "/";
    /// A double tap of the modifiers leaves the selection up.
    bool doubleTap = false;
};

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
    /// Makes a fresh copy of the three windows, every hint hidden, at the floating level;
    /// their texts name `keys`.
    virtual void open(Actions actions, const TutorialKeys& keys) = 0;
    /// The first window in front and focused, the second below it, the third below that.
    virtual void orderFront() = 0;
    virtual void setHintVisible(TutorialHint hint, bool visible) = 0;
    /// The first window shows the completion view under that title, its checkbox showing
    /// whether the panel is hidden; once shown, a later call changes the title alone.
    virtual void showCompletion(const std::string& title, bool hideHUD) = 0;
    /// Closes the three windows (nothing when they are not open).
    virtual void close() = 0;
};

}  // namespace kivrel
