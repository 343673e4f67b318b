#pragma once

#include "base/Value.h"
#include "platform/DistributedNotifications.h"
#include "platform/Preferences.h"

namespace kivrel {

/// Asks for the tutorial when the user never closed it: records the first launch and
/// posts "Kivrel Should Run Tutorial", which the agent's controller answers.
struct TutorialRequest {
    /// True when the request was made.
    static bool postIfNeverClosed(Preferences& preferences, DistributedNotifications& distributed,
                                  const Value::Date& now);
};

}  // namespace kivrel
