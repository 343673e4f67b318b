#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/Alerts.h"

namespace kivrel {

/// Alerts as Qt message boxes, above ordinary windows, with the "do not show again"
/// checkbox and a help button when asked for. Sheets are window-modal boxes on the
/// window given, which the caller does not wait for.
class QtAlerts : public Alerts {
public:
    AlertResponse runModal(const AlertRequest& request) override;
    void beginSheet(const AlertRequest& request,
                    std::function<void(const AlertResponse&)> ended) override;
    /// The window sheets belong to; without one, a sheet is an ordinary message box.
    void setSheetWindow(QWidget* window) { sheetWindow_ = window; }

private:
    QPointer<QWidget> sheetWindow_;
};

}  // namespace kivrel
