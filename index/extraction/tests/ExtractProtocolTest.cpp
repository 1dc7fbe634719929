#include "index/extraction/ExtractProtocol.h"

#include <QTest>

using namespace ambrel;
using namespace ambrel::ExtractProtocol;

namespace {

std::string payloadOf(const std::string& frame)
{
    return frame.substr(4);
}

} // namespace

class ExtractProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void requestsRoundTrip()
    {
        for (const Kind kind : {Kind::content, Kind::media, Kind::featurePrint}) {
            const Request request {
                kind, {"/home/u/Pictures/a\xff b.jpg", "images", "jpg", true, 0}};
            const auto decoded = decodeRequest(payloadOf(encodeRequest(request)));
            QVERIFY(decoded);
            QCOMPARE(decoded->kind, kind);
            QCOMPARE(decoded->target, request.target);
        }
    }

    void repliesRoundTrip()
    {
        const std::vector<std::optional<ExtractedContent>> contents {std::nullopt,
            ExtractedContent {}, ExtractedContent {"zażółć\ntext", {}},
            ExtractedContent {std::nullopt, {"dog", "sunset_sunrise"}}};
        for (const auto& content : contents) {
            const auto decoded = decodeContentReply(payloadOf(encodeContentReply(content)));
            QVERIFY(decoded);
            QCOMPARE(*decoded, content);
        }
        MediaMetadata full {4032, 3024, 12.5, "Acme", "Phone 7", 3};
        MediaMetadata some;
        some.deviceModel = "X";
        some.pixelHeight = -1;
        for (const auto& media : {std::optional<MediaMetadata>(), std::optional(full),
                 std::optional(some), std::optional(MediaMetadata {})}) {
            const auto decoded = decodeMediaReply(payloadOf(encodeMediaReply(media)));
            QVERIFY(decoded);
            QCOMPARE(*decoded, media);
        }
        const FeaturePrint::Data print {'P', 'H', 'S', '1', 0, 1, 2, 0xfe, 0xff, 5, 6, 7};
        QVERIFY(FeaturePrint::isValid(print));
        for (const auto& value : {std::optional<FeaturePrint::Data>(), std::optional(print)}) {
            const auto decoded = decodeFeaturePrintReply(payloadOf(encodeFeaturePrintReply(value)));
            QVERIFY(decoded);
            QCOMPARE(*decoded, value);
        }
        QVERIFY(decodeReady(payloadOf(encodeReady())));
    }

    // Anything but exactly one well-formed payload is refused.
    void malformedPayloads_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("decoder"); // 0 request, 1 content, 2 media, 3 feature print
        const auto request = QByteArray::fromStdString(
            payloadOf(encodeRequest({Kind::content, {"/a.txt", "documents", "txt", false, 0}})));
        const auto content = QByteArray::fromStdString(
            payloadOf(encodeContentReply(ExtractedContent {"hi", {"x"}})));
        const auto media = QByteArray::fromStdString(
            payloadOf(encodeMediaReply(MediaMetadata {1, 2, 3, "a", "b", 4})));
        QTest::newRow("empty request") << QByteArray() << 0;
        QTest::newRow("request cut short") << request.left(request.size() - 1) << 0;
        QTest::newRow("request with a tail") << request + 'x' << 0;
        QTest::newRow("relative path") << QByteArray::fromStdString(
            payloadOf(encodeRequest({Kind::content, {"a.txt", "", "txt", false, 0}})))
                                       << 0;
        QTest::newRow("path with NUL") << QByteArray::fromStdString(
            payloadOf(encodeRequest({Kind::content, {std::string("/a\0b", 4), "", "", false, 0}})))
                                       << 0;
        QTest::newRow("unknown kind") << QByteArray("\x07") + request.mid(1) << 0;
        QTest::newRow("flag not 0 or 1") << request.left(request.size() - 1) + '\x02' << 0;
        QTest::newRow("string longer than payload") << QByteArray("\x01\xff\xff\xff\x7f/a", 7) << 0;
        QTest::newRow("content cut short") << content.left(content.size() - 1) << 1;
        QTest::newRow("content with a tail") << content + '\0' << 1;
        QTest::newRow("media reply as content") << media << 1;
        QTest::newRow("too many tags") << QByteArray("\x01\x01\x00\xff\xff\xff\xff", 7) << 1;
        QTest::newRow("media cut short") << media.left(media.size() - 2) << 2;
        QTest::newRow("unknown media field") << QByteArray("\x02\x01\x40", 3) << 2;
        QTest::newRow("absent media with a tail") << QByteArray("\x02\x00\x00", 3) << 2;
        const auto print = QByteArray::fromStdString(payloadOf(encodeFeaturePrintReply(
            FeaturePrint::Data {'P', 'H', 'S', '1', 1, 2, 3, 4, 5, 6, 7, 8})));
        QTest::newRow("print cut short") << print.left(print.size() - 1) << 3;
        QTest::newRow("print with a tail") << print + '\0' << 3;
        QTest::newRow("print of another form") << print.left(6) + 'X' + print.mid(7) << 3;
        QTest::newRow("print of another length")
            << QByteArray("\x03\x01\x0d\x00\x00\x00PHS1123456789", 19) << 3;
        QTest::newRow("absent print with a tail") << QByteArray("\x03\x00\x00", 3) << 3;
        QTest::newRow("media reply as print") << media << 3;
    }
    void malformedPayloads()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, decoder);
        const std::string bytes = payload.toStdString();
        if (decoder == 0)
            QVERIFY(!decodeRequest(bytes));
        else if (decoder == 1)
            QVERIFY(!decodeContentReply(bytes));
        else if (decoder == 2)
            QVERIFY(!decodeMediaReply(bytes));
        else
            QVERIFY(!decodeFeaturePrintReply(bytes));
    }

    // Frames arrive in pieces of any size; an announced length above the maximum breaks the stream.
    void framesSplitAnywhere()
    {
        const std::string stream = encodeReady() + encodeContentReply(ExtractedContent {"text", {}})
            + encodeMediaReply(std::nullopt);
        for (std::size_t piece = 1; piece <= 7; ++piece) {
            FrameReader reader;
            std::vector<std::string> payloads;
            for (std::size_t i = 0; i < stream.size(); i += piece) {
                reader.feed(std::string_view(stream).substr(i, piece));
                while (auto payload = reader.next())
                    payloads.push_back(*payload);
            }
            QCOMPARE(payloads.size(), std::size_t(3));
            QVERIFY(decodeReady(payloads[0]));
            QCOMPARE(
                decodeContentReply(payloads[1])->value().text, std::optional<std::string>("text"));
        }
        FrameReader reader;
        reader.feed(std::string("\x01\x00\x00\x02", 4)); // 32 MiB + 1
        QVERIFY(!reader.next());
        QVERIFY(reader.broken());
    }
};

QTEST_GUILESS_MAIN(ExtractProtocolTest)
#include "ExtractProtocolTest.moc"
