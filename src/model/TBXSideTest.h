#pragma once

namespace kivrel {

/// How one candidate window fares against the selected window on one side.
struct TBXSideTest {
    /// The candidate belongs to the selected window's stack.
    bool inStack = false;
    /// How far the candidate's reference coordinate lies beyond the selected window's
    /// on the chosen side; infinity when it does not lie on that side or is excluded.
    float distance = 0;
    /// The candidate's rank for wrap-around on that axis (smaller wins); infinity when
    /// wrap-around is off for the axis or the candidate is excluded.
    float wrapDistance = 0;
};

}  // namespace kivrel
