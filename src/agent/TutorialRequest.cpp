/*
 * Posts a notification only while TBXTutorialDone is not found in the preferences; each call that
 * gets that far overwrites the stored date, and synchronizes it before posting.
 */
#include "agent/TutorialRequest.h"

#include "base/Constants.h"

namespace kivrel {

bool TutorialRequest::postIfNeverClosed(Preferences& preferences,
                                        DistributedNotifications& distributed,
                                        const Value::Date& now) {
    preferences.synchronize(TBXKVAppID);
    if (preferences.copyValue(TBXTutorialDone, TBXKVAppID)) return false;
    preferences.setValue(TBXFirstLaunch, Value::date(now), TBXKVAppID);
    preferences.synchronize(TBXKVAppID);
    distributed.post({TBXKVRunTutorial, std::nullopt, {}});
    return true;
}

}  // namespace kivrel
