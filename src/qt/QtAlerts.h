#pragma once

#include "platform/Alerts.h"

namespace kivrel {

/// Alerts as Qt message boxes, above ordinary windows, with the "do not show again"
/// checkbox and a help button when asked for.
class QtAlerts : public Alerts {
public:
    AlertResponse runModal(const AlertRequest& request) override;
};

}  // namespace kivrel
