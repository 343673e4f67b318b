#include "sway/SwayApplications.h"

namespace kivrel {

bool SwayApplications::activate(std::uint32_t conId) {
    const bool ok = ipc_.runCommand("[con_id=" + std::to_string(conId) + "] focus");
    windows_.newTurn();  // the focus and stacking changed: what is read next is read anew
    return ok;
}

}  // namespace kivrel
