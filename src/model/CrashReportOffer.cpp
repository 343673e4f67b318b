/*
 * Picks the latest crash report beyond a remembered time, stores that time, then asks the user
 * whether to open the report folder. The services are held by reference, so they must outlive the
 * object.
 */
#include "model/CrashReportOffer.h"

#include "base/Constants.h"
#include "platform/Alerts.h"

namespace kivrel {

CrashReportOffer::CrashReportOffer(CrashReports& reports, Preferences& preferences,
                                   Workspace& workspace, AlertFunction alert)
    : reports_(reports),
      preferences_(preferences),
      workspace_(workspace),
      alert_(std::move(alert)) {}

void CrashReportOffer::check() {
    preferences_.synchronize(TBXKVAppID);
    double lastSeen = 0;
    if (auto seen = preferences_.copyValue(kLastSeenKey, TBXKVAppID))
        if (auto number = seen->asNumber()) lastSeen = *number;
    const CrashReport* newest = nullptr;
    const std::vector<CrashReport> all = reports_.reports();
    // Strict comparisons pass over a report at the remembered time and keep the first of equals.
    // With 10 remembered and reports at 20, 40 and 30, 40 is picked and stored, so 20 and 30 are
    // not offered later. `newest` points into `all`, which must stay unchanged while it is used.
    for (const CrashReport& r : all)
        if (r.time > lastSeen && (!newest || r.time > newest->time)) newest = &r;
    if (!newest) return;
    // Remembered before the alert: a crash while it is up does not offer it again.
    preferences_.setValue(kLastSeenKey, Value::real(newest->time), TBXKVAppID);
    preferences_.synchronize(TBXKVAppID);
    const int answer = alert_("Kivrel quit unexpectedly the last time it ran.",
                              "A report of what happened was saved in " + reports_.folder() +
                                  ". Attaching it to a message to the developers helps them "
                                  "find the fault.",
                              "Show Report", "Ignore");
    if (answer == kAlertFirstButtonReturn) workspace_.openFile(reports_.folder());
}

}  // namespace kivrel
