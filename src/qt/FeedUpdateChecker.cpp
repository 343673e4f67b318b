/*
 * Fetches a small JSON document, compares its build number with the local one and reports the
 * outcome in an alert and to the delegate. The timer and checkForUpdates() both enter through
 * check(), which starts a request whose reply ends in finished(), where parseFeed() reads the
 * body. One request runs at a time, guarded by checking_. The interval and the automatic switch
 * are only stored by their setters, so resetUpdateCycle() must follow them for the timer to start
 * or to take a new interval.
 */
#include "qt/FeedUpdateChecker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "platform/Alerts.h"

namespace kivrel {

namespace {

constexpr qint64 kMaxFeedSize = 64 * 1024;

bool isWebAddress(const QUrl& url) {
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https");
}

}  // namespace

FeedUpdateChecker::FeedUpdateChecker(std::string feedURL, int localBuild, AlertFunction alert,
                                     OpenFunction open, int timeoutMs)
    : feed_(std::move(feedURL)),
      localBuild_(localBuild),
      alert_(std::move(alert)),
      open_(std::move(open)),
      timeoutMs_(timeoutMs),
      network_(std::make_unique<QNetworkAccessManager>()) {
    // The timer repeats, so each timeout starts another automatic check without being armed again.
    connect(&timer_, &QTimer::timeout, this, [this] { check(false); });
}

// Defined here because the header only declares QNetworkAccessManager, and unique_ptr needs the
// whole type to delete it.
FeedUpdateChecker::~FeedUpdateChecker() = default;

void FeedUpdateChecker::setAutomaticallyChecksForUpdates(bool on) {
    automatic_ = on;
    if (!on) timer_.stop();
}

void FeedUpdateChecker::resetUpdateCycle() {
    timer_.stop();
    if (!automatic_ || interval_ <= 0) return;
    // Whole seconds, at most what a timer takes (about 24 days).
    const double ms = std::min(interval_ * 1000.0, 2147483000.0);
    // A day's wait need not be exact to the millisecond: it may wake with other timers.
    timer_.setTimerType(ms >= 60000 ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
    // The default 86400 seconds give 86400000 ms; 30 days would be 2592000000 and are cut to
    // 2147483000, so the cast stays within int.
    timer_.start(static_cast<int>(ms));
}

std::optional<FeedUpdateChecker::Feed> FeedUpdateChecker::parseFeed(const std::string& document) {
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(document), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
    const QJsonObject o = json.object();
    if (!o.value("build").isDouble() || !o.value("version").isString()) return std::nullopt;
    const double build = o.value("build").toDouble();
    // JSON numbers arrive as doubles. The range is tested first because casting a double that does
    // not fit an int is undefined; the last test refuses fractions, as 2.5 casts to 2.
    if (build < 0 || build > 2147483647.0 || build != static_cast<int>(build)) return std::nullopt;
    Feed feed;
    feed.build = static_cast<int>(build);
    feed.version = o.value("version").toString().toStdString();
    // These two are optional: a missing value or one that is not a string becomes empty.
    feed.downloadPage = o.value("downloadPage").toString().toStdString();
    feed.notes = o.value("notes").toString().toStdString();
    return feed;
}

void FeedUpdateChecker::check(bool userInitiated) {
    if (checking_) {
        // The check under way answers the user too when it ends.
        userWaiting_ = userWaiting_ || userInitiated;
        return;
    }
    const QUrl address(QString::fromStdString(feed_), QUrl::StrictMode);
    if (!isWebAddress(address)) {
        // No request is made, so checking_ stays false and the next check can start at once.
        finished(userInitiated, false, {});
        return;
    }
    checking_ = true;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A stalled transfer ends with an error, which still emits finished and so clears checking_.
    request.setTransferTimeout(timeoutMs_);
    QNetworkReply* reply = network_->get(request);
    // A feed is small: anything larger is no feed of ours and is not read on.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting also emits finished, with an error, so an oversized feed takes the same path as
        // a failed one.
        if (received > kMaxFeedSize) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] {
        // Both flags are cleared before finished() shows its alert, so a check asked for while the
        // alert is open starts a request of its own.
        checking_ = false;
        const bool answerUser = userInitiated || userWaiting_;
        userWaiting_ = false;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const bool ok = reply->error() == QNetworkReply::NoError && status.toInt() == 200;
        const std::string body = ok ? reply->readAll().toStdString() : std::string();
        reply->deleteLater();
        finished(answerUser, ok, body);
    });
}

void FeedUpdateChecker::finished(bool userInitiated, bool readable, const std::string& body) {
    const std::optional<Feed> feed = readable ? parseFeed(body) : std::nullopt;
    // Equal builds are not newer: with local build 5, a feed must say 6 or more.
    const bool newer = feed && feed->build > localBuild_;
    if (newer) {
        const std::string notes = feed->notes.empty() ? std::string() : "\n\n" + feed->notes;
        const int answer = alert_(
            "A new version of Kivrel is available.",
            "Kivrel " + feed->version + " (build " + std::to_string(feed->build) +
                ") can be downloaded. You have build " + std::to_string(localBuild_) + "." + notes,
            "Download", "Later");
        const QUrl page(QString::fromStdString(feed->downloadPage), QUrl::StrictMode);
        if (answer == kAlertFirstButtonReturn && isWebAddress(page)) open_(feed->downloadPage);
    } else if (userInitiated) {
        if (feed)
            alert_("Kivrel is up to date.",
                   "Build " + std::to_string(localBuild_) + " is the newest there is.", "OK", "");
        else
            alert_("The update check failed.",
                   "The list of Kivrel's versions could not be read. Please make sure you are "
                   "connected to the Internet and try again later.",
                   "OK", "");
    }
    // A feed that could not be read is no answer: the delegate hears of checks only.
    if (!delegate_ || !feed) return;
    // Told after the alert has been answered, and for automatic and requested checks alike.
    if (newer)
        delegate_->updaterDidFindValidUpdate();
    else
        delegate_->updaterDidNotFindUpdate();
}

}  // namespace kivrel
