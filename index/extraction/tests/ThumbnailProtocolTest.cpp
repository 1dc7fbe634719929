/*
 * Tests the thumbnail request and reply of the extraction protocol. square builds a side-by-side
 * picture of four bytes per pixel. roundTrip encodes and decodes a request carrying a side, then
 * several replies. malformed feeds the rows of malformed_data to the request or reply decoder and
 * expects each to be refused.
 */
#include "index/extraction/ExtractProtocol.h"

#include <QTest>

using namespace ambrel;
using namespace ambrel::ExtractProtocol;

namespace {

std::string payloadOf(const std::string& frame)
{
    return frame.substr(4);
}

// Four bytes per pixel, so side 3 gives 36 bytes. The casts to size_t make the product in size_t
// rather than in int.
Thumbnail square(int side)
{
    return {side, side, std::string(std::size_t(side) * std::size_t(side) * 4, '\x7f')};
}

} // namespace

// The thumbnail request and reply of the extraction protocol.
class ThumbnailProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip()
    {
        // Unlike the other kinds, a thumbnail request carries the side it asks for, here 256, and
        // the test checks it comes back.
        const Request request {
            Kind::thumbnail, {"/home/u/clip.mp4", "videos", "mp4", false, 0}, 256};
        const auto decoded = decodeRequest(payloadOf(encodeRequest(request)));
        QVERIFY(decoded);
        QCOMPARE(decoded->kind, Kind::thumbnail);
        QCOMPARE(decoded->side, 256);
        QCOMPARE(decoded->target, request.target);

        // Nothing found, a 3 by 3 square and a 2 by 1 picture of 2 × 1 × 4 = 8 bytes.
        for (const auto& value : {std::optional<Thumbnail>(), std::optional(square(3)),
                 std::optional(Thumbnail {2, 1, std::string(8, 'a')})}) {
            const auto reply = decodeThumbnailReply(payloadOf(encodeThumbnailReply(value)));
            QVERIFY(reply);
            QCOMPARE(*reply, value);
        }
        // An invalid picture is sent as nothing found.
        const auto invalid = decodeThumbnailReply(
            payloadOf(encodeThumbnailReply(Thumbnail {2, 2, std::string(3, 'a')})));
        QVERIFY(invalid && !*invalid);
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("isRequest");
        auto request = [](int side) {
            return QByteArray::fromStdString(payloadOf(
                encodeRequest({Kind::thumbnail, {"/a.pdf", "documents", "pdf", false, 0}, side})));
        };
        const auto reply = QByteArray::fromStdString(payloadOf(encodeThumbnailReply(square(2))));
        QTest::newRow("side 0") << request(0) << true;
        QTest::newRow("side above the largest") << request(Thumbnail::maxSide + 1) << true;
        // Drops the request's last four bytes, the side this row's name says is missing.
        QTest::newRow("request without its side")
            << request(64).left(request(64).size() - 4) << true;
        QTest::newRow("request with a tail") << request(64) + 'x' << true;
        QTest::newRow("reply cut short") << reply.left(reply.size() - 1) << false;
        QTest::newRow("reply with a tail") << reply + 'x' << false;
        QByteArray huge = reply;
        // The byte changed only makes the width disagree with the pixel bytes; the rest of the
        // reply stays well-formed.
        huge[2] = '\xff'; // width 255 with the pixels of 2
        QTest::newRow("size and pixels disagree") << huge << false;
        // A 1 by 1 reply altered so that its width goes beyond Thumbnail::maxSide, as the row's
        // name says.
        QByteArray wide = QByteArray::fromStdString(payloadOf(encodeThumbnailReply(square(1))));
        wide[4] = '\x10'; // width 4097 ...
        wide[5] = '\x10';
        QTest::newRow("wider than the largest side") << wide << false;
    }
    void malformed()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, isRequest);
        const std::string bytes = payload.toStdString();
        if (isRequest)
            QVERIFY(!decodeRequest(bytes));
        else
            QVERIFY(!decodeThumbnailReply(bytes));
    }
};

QTEST_GUILESS_MAIN(ThumbnailProtocolTest)
#include "ThumbnailProtocolTest.moc"
