#pragma once

#include "platform/KeyboardLayout.h"

namespace kivrel {

/// A keyboard layout that follows the desktop's changes: its owner reads its descriptor
/// from the event loop and calls `dispatch` when it is readable and before the loop
/// sleeps. A descriptor of -1: the layout never changes.
class FollowedKeyboardLayout : public KeyboardLayout {
public:
    virtual int eventDescriptor() const { return -1; }
    /// Reads what changed; answers false once the desktop is gone.
    virtual bool dispatch() { return true; }
};

}  // namespace kivrel
