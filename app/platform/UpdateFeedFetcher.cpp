/*
 * Issues one GET per fetch call through a shared network manager and reports to the caller's
 * callback once the reply finishes. Two shared values carried by both lambdas, the growing body
 * and a too-large flag, link the streaming handler to the finishing one. The error chosen is the
 * first that applies: size, timeout or cancellation, other network error, then a non-200 HTTP
 * status.
 */
#include "app/platform/UpdateFeedFetcher.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace ambrel {

namespace {

// "the server did not answer within 30 seconds"
QString timeoutReason(int timeout)
{
    // Rounds to the nearest whole second, with a minimum of one: 30000 gives 30, 1499 gives 1, and
    // 400 gives 1.
    const int seconds = std::max(1, (timeout + 500) / 1000);
    return seconds == 1
        ? QStringLiteral("the server did not answer within 1 second")
        : QStringLiteral("the server did not answer within %1 seconds").arg(seconds);
}

} // namespace

UpdateFeedFetcher::UpdateFeedFetcher(int timeout, QObject* parent)
    : QObject(parent)
    , timeout_(timeout)
{
    network_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    network_.setTransferTimeout(timeout);
}

void UpdateFeedFetcher::fetch(const QUrl& url, std::function<void(Updates::Fetch)> done)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Ambrel"));
    QNetworkReply* reply = network_.get(request);
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge] {
        body->append(reply->readAll());
        // Past maxBytes (1 MiB) the transfer is aborted, which ends it with
        // OperationCanceledError; the flag makes finished report the size instead of a timeout.
        if (body->size() > maxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, tooLarge, done] {
        // deleteLater keeps the reply alive until this handler has returned.
        reply->deleteLater();
        Updates::Fetch fetch;
        body->append(reply->readAll());
        if (*tooLarge || body->size() > maxBytes) {
            fetch.error = QStringLiteral("the feed is larger than 1 MB");
        } else if (reply->error() == QNetworkReply::TimeoutError
            || reply->error() == QNetworkReply::OperationCanceledError) {
            // Only the transfer timeout cancels a request besides the size check above; Qt
            // calls that "Operation canceled".
            fetch.error = timeoutReason(timeout_);
        } else if (reply->error() != QNetworkReply::NoError) {
            fetch.error = reply->errorString();
        } else {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // A local file has no HTTP status, so its body is accepted as it is.
            if (status.isValid() && status.toInt() != 200)
                fetch.error = QStringLiteral("the server answered %1").arg(status.toInt());
            else
                fetch.body = std::move(*body);
        }
        done(std::move(fetch));
    });
}

Updates::Fetcher UpdateFeedFetcher::fetcher()
{
    return [this](const QUrl& url, std::function<void(Updates::Fetch)> done) {
        fetch(url, std::move(done));
    };
}

} // namespace ambrel
