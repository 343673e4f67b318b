#include "gnome/GnomeApplications.h"

namespace kivrel {

bool GnomeApplications::activate(std::uint32_t number) {
    const std::uint64_t id = windows_.idOf(number);
    const bool ok = id != 0 && shell_.activate(id);
    windows_.newTurn();  // the stacking changed: what is read next is read anew
    return ok;
}

}  // namespace kivrel
