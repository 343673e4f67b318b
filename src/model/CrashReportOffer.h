#pragma once

#include <functional>
#include <string>

#include "platform/CrashReports.h"
#include "platform/Preferences.h"
#include "platform/Workspace.h"

namespace kivrel {

/// Offers, once, the newest report a crash of the agent left: an alert that can open
/// the folder of reports. Which reports were offered is remembered in the settings (the
/// time of the newest offered), so each is offered at one start only.
class CrashReportOffer {
public:
    /// Shows a modal alert with two buttons; answers the button pressed.
    using AlertFunction =
        std::function<int(const std::string& message, const std::string& information,
                          const std::string& button, const std::string& alternate)>;
    static constexpr char kLastSeenKey[] = "lastCrashReportSeen";

    CrashReportOffer(CrashReports& reports, Preferences& preferences, Workspace& workspace,
                     AlertFunction alert);

    /// Looks for a report newer than the last one offered and offers it.
    void check();

private:
    CrashReports& reports_;
    Preferences& preferences_;
    Workspace& workspace_;
    AlertFunction alert_;
};

}  // namespace kivrel
