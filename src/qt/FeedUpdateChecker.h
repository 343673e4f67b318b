#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/UpdateChecker.h"

class QNetworkAccessManager;

namespace kivrel {

/// The update checker of our own: reads a small JSON feed over http or https,
///
///     {"version": "0.2.0", "build": 2, "downloadPage": "https://...", "notes": "..."}
///
/// and compares its build number with the bundle's. A newer build is offered in an
/// alert whose first button opens the download page (installing is the package
/// manager's job). A check the user asked for also says when there is nothing newer or
/// when the feed could not be read; automatic checks run every interval and stay quiet
/// then. Each finished check tells the delegate.
class FeedUpdateChecker : public QObject, public UpdateChecker {
    Q_OBJECT
public:
    /// Shows a modal alert; answers the button pressed (1000 for the first).
    using AlertFunction =
        std::function<int(const std::string& message, const std::string& information,
                          const std::string& button, const std::string& alternate)>;
    using OpenFunction = std::function<void(const std::string& url)>;
    /// The key of the bundle's information dictionary that holds the feed's address.
    static constexpr char kFeedKey[] = "KivrelUpdateFeed";

    FeedUpdateChecker(std::string feedURL, int localBuild, AlertFunction alert, OpenFunction open,
                      int timeoutMs = 10000);
    ~FeedUpdateChecker() override;

    void setAutomaticallyChecksForUpdates(bool on) override;
    bool automaticallyChecksForUpdates() const override { return automatic_; }
    std::string feedURL() const override { return feed_; }
    void setFeedURL(const std::string& url) override { feed_ = url; }
    void setUpdateCheckInterval(double seconds) override { interval_ = seconds; }
    double updateCheckInterval() const override { return interval_; }
    void resetUpdateCycle() override;
    void setDelegate(UpdateCheckerDelegate* delegate) override { delegate_ = delegate; }
    void checkForUpdates() override { check(true); }

    /// What a feed document says, or nothing when it is no feed of ours.
    struct Feed {
        std::string version;
        int build = 0;
        std::string downloadPage;
        std::string notes;
    };
    static std::optional<Feed> parseFeed(const std::string& document);

private:
    void check(bool userInitiated);
    void finished(bool userInitiated, bool readable, const std::string& body);

    std::string feed_;
    int localBuild_;
    AlertFunction alert_;
    OpenFunction open_;
    int timeoutMs_;
    bool automatic_ = false;
    double interval_ = 86400;
    bool checking_ = false;
    /// The user asked while a check was under way: that check answers them.
    bool userWaiting_ = false;
    QTimer timer_;
    std::unique_ptr<QNetworkAccessManager> network_;
    UpdateCheckerDelegate* delegate_ = nullptr;
};

}  // namespace kivrel
