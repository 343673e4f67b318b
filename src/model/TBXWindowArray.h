#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Rect.h"
#include "model/AxisSettings.h"
#include "model/TBXSideTest.h"
#include "model/WindowRecord.h"
#include "model/WindowServices.h"

namespace kivrel {

/// An overlapping pile of windows. Order and repetition carry no meaning.
using Stack = std::vector<WindowRecord>;
/// The uncovered parts of one window.
using PieceList = std::vector<Rect>;

/// Sides of a move.
enum Side : std::int32_t { kSideUp = 1, kSideRight = 2, kSideDown = 3, kSideLeft = 4 };

/// One candidate of a direction search, as `--explain` and tests see it.
struct SearchCandidate {
    std::uint32_t windowID = 0;
    std::int32_t index = 0;
    TBXSideTest test;
    /// An in-stack window at distance 0 in front of the selected one: it takes no part.
    bool skipped = false;
};

/// The whole of one direction search.
struct SearchTrace {
    std::vector<SearchCandidate> candidates;
    std::uint32_t inStackWinner = 0, outsideWinner = 0, wrapWinner = 0;
    float inStackDistance = 0, outsideDistance = 0, wrapDistance = 0;
    std::uint32_t answer = 0;
};

/// Kivrel's model of the windows the user can move between: a snapshot of the
/// system's on-screen windows without those that are never selectable, front to back,
/// with every lookup, the overlap geometry and the direction search.
///
/// Lookups never fail: an unknown window or position answers 0, -1, "", the zero
/// rectangle or nothing.
class TBXWindowArray {
public:
    explicit TBXWindowArray(const WindowServices& services);
    TBXWindowArray(const TBXWindowArray&) = delete;
    TBXWindowArray& operator=(const TBXWindowArray&) = delete;

    /// The process's one window model, created on the first call with the services it
    /// is given; later calls answer the same instance and ignore the argument. Answers
    /// nothing when asked before it was created.
    static TBXWindowArray* sharedTBXWindowArray(const WindowServices* services = nullptr);

    // Snapshot and narrowing.
    void getWindows();
    void getWindowsOfType(std::uint32_t optionMask);
    void filterWindowsFor(const std::string& appName);
    void filterWindowsForLevel(std::int32_t level);
    std::uint32_t allowedWindowTypes() const { return allowedWindowTypes_; }
    void setAllowedWindowTypes(std::uint32_t mask) { allowedWindowTypes_ = mask; }
    /// The system's window overview was on screen in the latest snapshot.
    bool inExpose() const { return inExpose_; }

    // Access by position (index 0 is the frontmost record).
    std::uint32_t count() const { return static_cast<std::uint32_t>(myWindows_.size()); }
    const WindowRecord& objectAtIndex(std::uint32_t index) const { return myWindows_[index]; }
    const std::vector<WindowRecord>& records() const { return myWindows_; }
    bool indexExists(std::int64_t index) const;
    std::uint32_t windowIDAtIndex(std::int64_t index) const;
    std::int32_t PIDAtIndex(std::int64_t index) const;
    Rect rectAtIndex(std::int64_t index) const;

    // Access by window identifier.
    std::int32_t indexForWindowWithID(std::uint32_t windowID) const;
    const WindowRecord* dictForWindowID(std::uint32_t windowID) const;
    std::int32_t PIDForWindowID(std::uint32_t windowID) const;
    std::string NameForWindowWithID(std::uint32_t windowID) const;
    std::string AppForWindowWithID(std::uint32_t windowID) const;
    std::int32_t levelForWindowWithID(std::uint32_t windowID) const;
    Rect rectForWindowWithID(std::uint32_t windowID) const;

    // The front of the list; all but the identifiers need a non-empty list.
    const WindowRecord& topWindow() const { return myWindows_.front(); }
    std::uint32_t topWindowID() const { return windowIDAtIndex(0); }
    std::int32_t topPID() const { return myWindows_.front().windowPID; }
    Rect topRect() const { return myWindows_.front().windowRect; }
    std::int32_t topWindowLevel() const { return myWindows_.front().windowLevel; }
    /// The frontmost window at the normal level or below; 0 when none.
    std::uint32_t topNormalWindowID() const;
    /// Where a selection starts: the window that had the keyboard focus at the snapshot
    /// when it is kept and at the normal level or below (tiling window managers focus
    /// windows without stacking them in front), else `topNormalWindowID`.
    std::uint32_t startWindowID() const;

    // Visibility.
    PieceList uncoveredRectsAtIndex(std::int64_t index) const;
    bool windowIsCoveredAtIndex(std::int64_t index) const;
    static bool rectIntersectsRects(const Rect& rect, const PieceList& pieces);
    bool rectIsCoveredAtIndex(const Rect& rect, std::uint32_t index) const;
    static bool rectIsCoveredbyWindows(const Rect& rect, const std::vector<WindowRecord>& windows);
    std::uint32_t windowAboveWindowID(std::uint32_t windowID) const;

    // Stacks.
    Stack stackWithWindows(const Stack& stack) const;
    static bool stackContainsWindowWithID(const Stack& stack, std::uint32_t windowID);
    std::uint32_t windowIDBelowWindowID(std::uint32_t windowID, const Stack& stack) const;
    std::uint32_t windowIDAboveWindowID(std::uint32_t windowID, const Stack& stack) const;
    std::uint32_t topOfStack(const Stack& stack) const;
    std::uint32_t bottomOfStack(const Stack& stack) const;
    std::uint32_t topOfStackWithWindow(std::uint32_t windowID) const;
    std::uint32_t bottomOfStackWithWindow(std::uint32_t windowID) const;
    /// The stack of one window: the window and every window connected to it by
    /// overlapping frames.
    Stack stackOfWindow(std::uint32_t windowID) const;
    /// The next window under the given one in its stack, starting again at the top.
    std::uint32_t windowUnderWindowID(std::uint32_t windowID) const;
    /// The next window over the given one in its stack, starting again at the bottom.
    std::uint32_t windowOverWindowID(std::uint32_t windowID) const;

    // Application and location.
    bool showAllWindowsFor(std::uint32_t windowID);
    Rect currentLocationOfWindowWIthID(std::uint32_t windowID);

    // Direction search.
    std::uint32_t forwardOverlapping(std::uint32_t windowID, std::int32_t side,
                                     SearchTrace* trace = nullptr);
    std::uint32_t reverseOverlapping(std::uint32_t windowID, std::int32_t side,
                                     SearchTrace* trace = nullptr);
    /// Synchronises and reads the axis settings, then searches on the current screens.
    std::uint32_t windowOverlapping(std::uint32_t windowID, std::int32_t side,
                                    SearchTrace* trace = nullptr);
    /// The search itself, with the axis settings and the screens' frames given.
    std::uint32_t windowOverlapping(std::uint32_t windowID, std::int32_t side,
                                    const AxisSettings& axis, const std::vector<Rect>& screens,
                                    SearchTrace* trace = nullptr);
    TBXSideTest testsforTopWindow(std::uint32_t windowA, std::uint32_t windowB, std::int32_t side,
                                  const Stack& stack) const;
    void updatePrefs();
    bool checkBackEdge() const { return checkBackEdge_; }
    void setCheckBackEdge(bool back) { checkBackEdge_ = back; }

    const AxisSettings& axisSettings() const { return axis_; }
    bool enableHWrap() const { return axis_.hWrap; }
    bool enableVWrap() const { return axis_.vWrap; }
    std::uint32_t horizontalSortOrder() const { return axis_.hSort; }
    std::uint32_t verticalSortOrder() const { return axis_.vSort; }
    Rect overallScreenFrame() const { return overallScreenFrame_; }
    Rect currentScreenFrame() const { return currentScreenFrame_; }

private:
    void recomputeScreenFrames(const Rect& selected, const std::vector<Rect>& screens);
    /// Membership of the stack of the window at `index`, one flag per position.
    std::vector<bool> stackMembership(std::int32_t index) const;
    TBXSideTest evaluate(std::int32_t indexA, const Rect& a, std::int32_t indexB, const Rect& b,
                         std::int32_t side, bool inStack, bool sameWindow,
                         const AxisSettings& axis) const;
    /// The evaluation by the "Nearest" order: centre to centre, a step across the axis
    /// counting twice a step along it; `t` carries the pile flag.
    TBXSideTest nearest(const Rect& a, const Rect& b, std::int32_t side, TBXSideTest t,
                        const AxisSettings& axis) const;

    WindowServices services_;
    std::uint32_t allowedWindowTypes_ = 0;
    std::vector<WindowRecord> myWindows_;
    std::uint32_t focusedWindowID_ = 0;
    bool checkBackEdge_ = false;
    Rect overallScreenFrame_;
    Rect currentScreenFrame_;
    AxisSettings axis_;
    bool inExpose_ = false;
};

}  // namespace kivrel
