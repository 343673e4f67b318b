#pragma once

#include <string>

namespace kivrel {

/// The one who hears the outcome of an update check.
class UpdateCheckerDelegate {
public:
    virtual ~UpdateCheckerDelegate() = default;
    /// The bundle to start again after an update was installed.
    virtual std::string pathToRelaunchForUpdater() = 0;
    virtual void updaterDidNotFindUpdate() = 0;
    virtual void updaterDidFindValidUpdate() = 0;
};

/// Checks a feed for a newer build of a bundle (the pane's, which carries the agent) and
/// offers it to the user.
class UpdateChecker {
public:
    virtual ~UpdateChecker() = default;
    /// The settings key of the automatic-check switch (in the product's domain).
    static constexpr char kAutomaticChecksKey[] = "automaticUpdateChecks";

    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    /// The feed's address as the bundle configures it, or as last set.
    virtual std::string feedURL() const = 0;
    virtual void setFeedURL(const std::string& url) = 0;
    virtual void setUpdateCheckInterval(double seconds) = 0;
    virtual double updateCheckInterval() const = 0;
    /// Starts the automatic schedule afresh from now.
    virtual void resetUpdateCycle() = 0;
    virtual void setDelegate(UpdateCheckerDelegate* delegate) = 0;
    /// Checks now, as the user asked: the answer is shown whatever it is.
    virtual void checkForUpdates() = 0;
};

}  // namespace kivrel
