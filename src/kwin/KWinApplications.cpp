#include "kwin/KWinApplications.h"

namespace kivrel {

bool KWinApplications::activate(std::uint32_t number) {
    const std::string id = windows_.idOf(number);
    const bool ok = !id.empty() && activate_(id);
    windows_.newTurn();  // the stacking changed: what is read next is read anew
    return ok;
}

}  // namespace kivrel
