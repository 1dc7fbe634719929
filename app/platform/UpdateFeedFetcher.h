#pragma once

// UpdateFeedFetcher: reads an update feed over the network (or from a local file) for Updates.
// One request at a time per call; the answer comes on the main thread once the body is in, or
// with the reason it is not: an HTTP error status, a network error, a body over maxBytes, or
// no answer within the timeout (said as such, in plain words). Redirects are followed only when
// they are no less safe (never from https to http). Nothing is retried here.

#include "app/model/shell/Updates.h"

#include <QNetworkAccessManager>
#include <QObject>

namespace ambrel {

class UpdateFeedFetcher : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maxBytes = 1 << 20;
    static constexpr int timeoutMs = 30'000;

    // A transfer that stalls for `timeout` milliseconds ends with the timeout's reason.
    explicit UpdateFeedFetcher(int timeout = timeoutMs, QObject* parent = nullptr);

    void fetch(const QUrl& url, std::function<void(Updates::Fetch)> done);
    // A fetcher for Updates that uses this object, which must outlive it.
    Updates::Fetcher fetcher();

private:
    QNetworkAccessManager network_;
    int timeout_;
};

} // namespace ambrel
