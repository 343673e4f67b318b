#pragma once

#include "ui/FontSelection.h"

namespace kivrel::test {

/// What the selection of faces answered before Qt started.
extern FontSelection::Result agentFonts;

}  // namespace kivrel::test
