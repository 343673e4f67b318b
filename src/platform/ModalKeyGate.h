#pragma once

#include <functional>

#include "platform/KeyboardTaps.h"

namespace kivrel {

/// What a keyboard hands its taps while a modal panel runs: nothing. A modifier change
/// held back meanwhile leaves the taps with modifiers that no longer hold, so the first
/// tap after the panel would be read against them; the keyboard delivers the modifiers
/// held then once the panel is gone (`modifiersOwed`).
class ModalKeyGate {
public:
    /// While it answers false (a modal panel runs), no event passes.
    void setServiced(std::function<bool()> serviced) { serviced_ = std::move(serviced); }

    /// Whether the event may reach the taps now; a modifier change that may not is owed.
    bool admits(const KeyEvent& event);
    /// True once, when events pass again after a modifier change was held back: the
    /// keyboard then delivers the modifiers held now.
    bool modifiersOwed();
    /// False while a modal panel runs.
    bool serviced() const { return !serviced_ || serviced_(); }

private:
    std::function<bool()> serviced_;
    bool owed_ = false;
};

}  // namespace kivrel
