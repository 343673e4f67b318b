#pragma once

namespace kivrel {

class TBXTransparentWindow;

/// Puts the overlay on screen: draws the window and its tree of views as they are.
/// The platform implements it with real windows; the simulated desktop records it.
class OverlayDisplay {
public:
    virtual ~OverlayDisplay() = default;
    virtual void update(const TBXTransparentWindow& window) = 0;
};

}  // namespace kivrel
