/*
 * Checks that a web address answers with status 200, blocking the caller in a local event loop
 * meanwhile.
 */
#include "qt/QtWebProbe.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace kivrel {

bool QtWebProbe::httpIsValid(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https"))
        return false;
    QNetworkAccessManager network;
    QNetworkRequest request(address);
    // Redirects are followed unless they lead from https to http, so the status judged below is
    // that of the last address reached.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs_);
    QNetworkReply* reply = network.head(request);
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // Caps the whole request, as the transfer timeout concerns stalls between bytes. Aborting
    // finishes the reply with an error, which ends the wait and gives false.
    QTimer::singleShot(timeoutMs_, &wait, [&] { reply->abort(); });
    if (!reply->isFinished()) wait.exec(QEventLoop::ExcludeUserInputEvents);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool ok =
        reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() == 200;
    reply->deleteLater();
    return ok;
}

}  // namespace kivrel
