#pragma once

#include "platform/SavePanels.h"

namespace kivrel {

/// Save panels as Qt file dialogs, kept above other windows (the selection's overlay
/// floats there too).
class QtSavePanels : public SavePanels {
public:
    SavePanelResponse runModal(const SavePanelRequest& request) override;
};

}  // namespace kivrel
