/*
 * Holds events back while unserviced, remembering in one flag that modifiers changed, however many
 * times they did.
 */
#include "platform/ModalKeyGate.h"

namespace kivrel {

bool ModalKeyGate::admits(const KeyEvent& event) {
    if (serviced()) return true;
    if (event.type == kFlagsChanged) owed_ = true;
    return false;
}

bool ModalKeyGate::modifiersOwed() {
    if (!owed_ || !serviced()) return false;
    owed_ = false;
    return true;
}

}  // namespace kivrel
