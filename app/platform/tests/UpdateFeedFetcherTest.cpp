/*
 * Tests UpdateFeedFetcher against a loopback HTTP server that gives every request one canned
 * response, and against local files. The fetch helper starts a fetch and spins the event loop
 * until the callback fills an optional or 30 seconds pass. Each case then expects either a body
 * with no error, or an error with no body, with the exact reason where the row gives one.
 */
#include "app/platform/UpdateFeedFetcher.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace ambrel;

namespace {

// A one-answer HTTP server on 127.0.0.1: every request gets the same response.
class LoopbackServer : public QObject {
public:
    // Listens on a port chosen by the system (port 0). request_ collects bytes from every
    // connection, and the response goes out only once a blank line has ended the request headers.
    explicit LoopbackServer(QByteArray response)
        : response_(std::move(response))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Loops until no connection is pending, since one newConnection signal can stand for
            // several.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    // No response: a server that takes the request and never answers.
                    if (!request_.contains("\r\n\r\n") || response_.isEmpty())
                        return;
                    socket->write(response_);
                    // Closing after the write lets the client see the end of the answer, in line
                    // with the Connection: close header.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const QString& path = "/feed.xml") const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    const QByteArray& request() const { return request_; }

private:
    QTcpServer server_;
    QByteArray response_;
    QByteArray request_;
};

// Builds a raw response with Content-Length taken from the body; extra headers go just before
// Connection: close, as the 302 row's Location line does.
QByteArray http(const QByteArray& status, const QByteArray& body, const QByteArray& headers = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/rss+xml\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

std::optional<Updates::Fetch> fetch(UpdateFeedFetcher& fetcher, const QUrl& url)
{
    std::optional<Updates::Fetch> answer;
    fetcher.fetch(url, [&answer](Updates::Fetch fetch) { answer = std::move(fetch); });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, 30000);
    return answer;
}

} // namespace

// Reading a feed: the body of a good answer, and the reason for a bad status, an oversized
// body, a redirect to another scheme or a missing file.
class UpdateFeedFetcherTest : public QObject {
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("response"); // empty: the server never answers
        QTest::addColumn<QByteArray>("body"); // empty: an error is expected
        QTest::addColumn<QString>("error"); // the reason, when it matters
        const QByteArray feed = "<rss><channel/></rss>";
        QTest::newRow("ok") << http("200 OK", feed) << feed << "";
        QTest::newRow("not found") << http("404 Not Found", "missing") << QByteArray() << "";
        QTest::newRow("server error")
            << http("500 Internal Server Error", feed) << QByteArray() << "";
        QTest::newRow("larger than a feed can be")
            << http("200 OK", QByteArray(UpdateFeedFetcher::maxBytes + 10, 'x')) << QByteArray()
            << "the feed is larger than 1 MB";
        // The Location header points to a file URL; the fetch must end in an error with an empty
        // body.
        QTest::newRow("redirect to a local file is not followed")
            << http("302 Found", "", "Location: file:///etc/hostname\r\n") << QByteArray() << "";
        QTest::newRow("no answer in time")
            << QByteArray() << QByteArray() << "the server did not answer within 1 second";
    }
    void answers()
    {
        QFETCH(QByteArray, response);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        LoopbackServer server(response);
        // A second for the silent server; the others answer at once.
        UpdateFeedFetcher fetcher(response.isEmpty() ? 1000 : UpdateFeedFetcher::timeoutMs);
        const auto answer = fetch(fetcher, server.url());
        QVERIFY(answer);
        // Every row, the silent server included, must have received a GET for the feed path, so
        // the request went out before any failure.
        QVERIFY(server.request().startsWith("GET /feed.xml HTTP/1.1"));
        if (body.isEmpty()) {
            QVERIFY(!answer->error.isEmpty());
            if (!error.isEmpty())
                QCOMPARE(answer->error, error);
            QVERIFY(answer->body.isEmpty());
        } else {
            QVERIFY2(answer->error.isEmpty(), qPrintable(answer->error));
            QCOMPARE(answer->body, body);
        }
    }

    void readsALocalFeed()
    {
        // A file URL is read straight from disk; the second fetch, for a file that does not exist,
        // must report an error.
        QTemporaryDir folder;
        QFile file(folder.filePath("feed.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<rss/>");
        file.close();
        UpdateFeedFetcher fetcher;
        auto answer = fetch(fetcher, QUrl::fromLocalFile(file.fileName()));
        QVERIFY(answer);
        QCOMPARE(answer->body, QByteArray("<rss/>"));
        answer = fetch(fetcher, QUrl::fromLocalFile(folder.filePath("missing.xml")));
        QVERIFY(answer && !answer->error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(UpdateFeedFetcherTest)
#include "UpdateFeedFetcherTest.moc"
