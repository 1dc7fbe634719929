/*
 * Tests the extraction protocol's encoders and decoders against each other. Each encoder returns a
 * whole frame: a four-byte length, then the payload. payloadOf strips that length so a decoder
 * sees only the payload. A decoder returns an empty optional for a malformed payload. A reply
 * decoder wraps a further optional in which nothing means nothing was found. The tests cover round
 * trips, a table of malformed payloads, the ranges media values must keep, how far content is
 * trimmed, and FrameReader rebuilding frames from a stream cut into pieces of any size.
 */
#include "index/extraction/ExtractProtocol.h"

#include <QTest>

#include <limits>

using namespace ambrel;
using namespace ambrel::ExtractProtocol;

// Registered so that addColumn and QFETCH can carry these types through the data-driven tests
// below.
Q_DECLARE_METATYPE(ambrel::MediaMetadata)
Q_DECLARE_METATYPE(ambrel::ExtractedContent)
Q_DECLARE_METATYPE(std::optional<ambrel::ExtractedContent>)

namespace {

// Drops the four length bytes that start every frame; the frame must be at least four bytes long
// or substr throws std::out_of_range.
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
        // Every kind except thumbnail, which ThumbnailProtocolTest covers because its request
        // carries a side.
        for (const Kind kind : {Kind::content, Kind::media, Kind::featurePrint}) {
            // The path holds a byte that is not valid UTF-8 and a space, so comparing the targets
            // shows that the path's bytes come back unchanged.
            const Request request {
                kind, {"/home/u/Pictures/a\xff b.jpg", "images", "jpg", true, 0}};
            // Encode, strip the length, decode: the same steps the other round trips take.
            const auto decoded = decodeRequest(payloadOf(encodeRequest(request)));
            QVERIFY(decoded);
            QCOMPARE(decoded->kind, kind);
            QCOMPARE(decoded->target, request.target);
        }
    }

    void repliesRoundTrip()
    {
        // Nothing found, an empty result, text with non-ASCII letters and a newline but no tags,
        // and tags without text.
        const std::vector<std::optional<ExtractedContent>> contents {std::nullopt,
            ExtractedContent {}, ExtractedContent {"zażółć\ntext", {}},
            ExtractedContent {std::nullopt, {"dog", "sunset_sunrise"}}};
        for (const auto& content : contents) {
            const auto decoded = decodeContentReply(payloadOf(encodeContentReply(content)));
            QVERIFY(decoded);
            // Compares the inner optional as well, so nothing found must come back as nothing
            // found, not as an empty result.
            QCOMPARE(*decoded, content);
        }
        // full sets every field; some sets a model and a page count of 0, so fields left at their
        // defaults must also come back as they went.
        MediaMetadata full {4032, 3024, 12.5, "Acme", "Phone 7", 3};
        MediaMetadata some;
        some.deviceModel = "X";
        some.pageCount = 0;
        for (const auto& media : {std::optional<MediaMetadata>(), std::optional(full),
                 std::optional(some), std::optional(MediaMetadata {})}) {
            const auto decoded = decodeMediaReply(payloadOf(encodeMediaReply(media)));
            QVERIFY(decoded);
            QCOMPARE(*decoded, media);
        }
        // Checked valid first, so a failed round trip cannot be a refusal of the print itself; the
        // bytes 0xfe and 0xff must pass unchanged.
        const FeaturePrint::Data print {'P', 'H', 'S', '1', 0, 1, 2, 0xfe, 0xff, 5, 6, 7};
        QVERIFY(FeaturePrint::isValid(print));
        for (const auto& value : {std::optional<FeaturePrint::Data>(), std::optional(print),
                 std::optional(FeaturePrint::notAnImage())}) {
            const auto decoded = decodeFeaturePrintReply(payloadOf(encodeFeaturePrintReply(value)));
            QVERIFY(decoded);
            QCOMPARE(*decoded, value);
        }
        // The ready message has no fields, so only its decoding is checked.
        QVERIFY(decodeReady(payloadOf(encodeReady())));
    }

    // Anything but exactly one well-formed payload is refused.
    void malformedPayloads_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // Picks which decoder a row is fed to in malformedPayloads.
        QTest::addColumn<int>("decoder"); // 0 request, 1 content, 2 media, 3 feature print
        // Built from the real encoders, so each row below differs from a well-formed payload by a
        // single defect.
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
        // Built with an explicit length of 4; the constructor from a C string would stop at the
        // NUL and lose the rest of the path.
        QTest::newRow("path with NUL") << QByteArray::fromStdString(
            payloadOf(encodeRequest({Kind::content, {std::string("/a\0b", 4), "", "", false, 0}})))
                                       << 0;
        // Keeps the request and swaps only its first byte, the one this row's name calls the kind.
        QTest::newRow("unknown kind") << QByteArray("\x07") + request.mid(1) << 0;
        QTest::newRow("flag not 0 or 1") << request.left(request.size() - 1) + '\x02' << 0;
        // Given its length, 7, so QByteArray keeps every byte rather than reading a C string.
        QTest::newRow("string longer than payload") << QByteArray("\x01\xff\xff\xff\x7f/a", 7) << 0;
        QTest::newRow("content cut short") << content.left(content.size() - 1) << 1;
        QTest::newRow("content with a tail") << content + '\0' << 1;
        // A well-formed media reply given to the content decoder must be refused, so one reply
        // cannot pass for another.
        QTest::newRow("media reply as content") << media << 1;
        QTest::newRow("too many tags") << QByteArray("\x01\x01\x00\xff\xff\xff\xff", 7) << 1;
        QTest::newRow("media cut short") << media.left(media.size() - 2) << 2;
        QTest::newRow("unknown media field") << QByteArray("\x02\x01\x40", 3) << 2;
        QTest::newRow("absent media with a tail") << QByteArray("\x02\x00\x00", 3) << 2;
        const auto print = QByteArray::fromStdString(payloadOf(encodeFeaturePrintReply(
            FeaturePrint::Data {'P', 'H', 'S', '1', 1, 2, 3, 4, 5, 6, 7, 8})));
        QTest::newRow("print cut short") << print.left(print.size() - 1) << 3;
        QTest::newRow("print with a tail") << print + '\0' << 3;
        // Replaces the byte at index 6 of a well-formed print reply and keeps the rest.
        QTest::newRow("print of another form") << print.left(6) + 'X' + print.mid(7) << 3;
        QTest::newRow("print of another length")
            << QByteArray("\x03\x01\x0d\x00\x00\x00PHS1123456789", 19) << 3;
        QTest::newRow("absent print with a tail") << QByteArray("\x03\x00\x00", 3) << 3;
        QTest::newRow("mark of another form")
            << QByteArray("\x03\x01\x04\x00\x00\x00NOI0", 11) << 3;
        QTest::newRow("media reply as print") << media << 3;
    }
    // Every row must be refused by the decoder its column names; an index other than 0, 1 or 2
    // selects the feature print decoder.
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

    // A helper is believed no further than the index keeps: a value outside its field's range
    // makes the reply malformed, the edges of each range pass.
    void mediaValuesInRange_data()
    {
        QTest::addColumn<MediaMetadata>("media");
        QTest::addColumn<bool>("accepted");
        // Sets one field, through a pointer to member, on an otherwise default MediaMetadata. The
        // default passes, as the round trip above shows, so each row's verdict rests on that one
        // field.
        const auto with = [](auto field, auto value) {
            MediaMetadata media;
            media.*field = value;
            return media;
        };
        using M = MediaMetadata;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("width 1") << with(&M::pixelWidth, 1) << true;
        // The upper edges are included: maxPixelSide, maxDuration, maxPageCount and
        // maxDeviceTextBytes all pass, and one past each is refused.
        QTest::newRow("width at most") << with(&M::pixelWidth, M::maxPixelSide) << true;
        QTest::newRow("width 0") << with(&M::pixelWidth, 0) << false;
        QTest::newRow("negative height") << with(&M::pixelHeight, -1) << false;
        QTest::newRow("height beyond") << with(&M::pixelHeight, M::maxPixelSide + 1) << false;
        QTest::newRow("height of 64 bits") << with(&M::pixelHeight, INT64_MAX) << false;
        // The lower edges differ between fields: 0.001 seconds passes and 0 does not, while 0
        // pages passes and width 0 does not.
        QTest::newRow("a millisecond") << with(&M::duration, 0.001) << true;
        QTest::newRow("longest duration") << with(&M::duration, M::maxDuration) << true;
        QTest::newRow("duration 0") << with(&M::duration, 0.0) << false;
        QTest::newRow("negative duration") << with(&M::duration, -5.0) << false;
        // NaN fails every ordered comparison, so it gets a row of its own beside the negative and
        // infinite durations.
        QTest::newRow("duration NaN") << with(&M::duration, nan) << false;
        QTest::newRow("infinite duration") << with(&M::duration, infinity) << false;
        QTest::newRow("duration beyond") << with(&M::duration, M::maxDuration * 2) << false;
        QTest::newRow("no pages") << with(&M::pageCount, 0) << true;
        QTest::newRow("negative pages") << with(&M::pageCount, -3) << false;
        QTest::newRow("pages beyond") << with(&M::pageCount, M::maxPageCount + 1) << false;
        QTest::newRow("make") << with(&M::deviceMake, std::string("Acme Ltd.")) << true;
        QTest::newRow("longest model")
            << with(&M::deviceModel, std::string(M::maxDeviceTextBytes, 'x')) << true;
        QTest::newRow("model too long")
            << with(&M::deviceModel, std::string(M::maxDeviceTextBytes + 1, 'x')) << false;
        // Device text must be non-empty, start and end without spaces and hold no control bytes.
        QTest::newRow("empty make") << with(&M::deviceMake, std::string()) << false;
        QTest::newRow("untrimmed make") << with(&M::deviceMake, std::string(" Acme")) << false;
        QTest::newRow("model ending in a control")
            << with(&M::deviceModel, std::string("X\x01")) << false;
    }
    // Checks isInRange and the decoder against each other. Out-of-range media is still encoded, so
    // the decoder's own check is what refuses it.
    void mediaValuesInRange()
    {
        QFETCH(MediaMetadata, media);
        QFETCH(bool, accepted);
        QCOMPARE(media.isInRange(), accepted);
        const auto decoded = decodeMediaReply(payloadOf(encodeMediaReply(media)));
        // bool(decoded) tests the outer optional, so false means the reply was taken as malformed,
        // not as nothing found.
        QCOMPARE(bool(decoded), accepted);
        if (accepted)
            QCOMPARE(*decoded, std::optional(media));
    }

    // Text beyond what the index keeps is cut there, by user-perceived characters; tags beyond
    // the index's count or that are no label make the reply malformed.
    void contentWithinWhatTheIndexKeeps_data()
    {
        QTest::addColumn<ExtractedContent>("sent");
        QTest::addColumn<std::optional<ExtractedContent>>("taken");
        const std::size_t most = ExtractedContent::maxCharacters;
        // The letter e followed by a combining accent: two code points drawn as one character.
        const std::string accented = "e\u0301"; // one character of three bytes
        auto repeat = [](const std::string& piece, std::size_t count) {
            std::string out;
            for (std::size_t i = 0; i < count; ++i)
                out += piece;
            return out;
        };
        // Exactly maxTags tags pass, and one more makes the reply malformed.
        const std::vector<std::string> eight(ExtractedContent::maxTags, "dog");
        std::vector<std::string> nine = eight;
        nine.push_back("cat");
        QTest::newRow("the most characters") << ExtractedContent {std::string(most, 'x'),
            {}} << std::optional(ExtractedContent {std::string(most, 'x'), {}});
        QTest::newRow("one more is cut") << ExtractedContent {std::string(most + 1, 'x'),
            {}} << std::optional(ExtractedContent {std::string(most, 'x'), {}});
        // 1 << 20 bytes of 'x' are cut to maxCharacters bytes, since each 'x' is one byte and one
        // character.
        QTest::newRow("a megabyte is cut") << ExtractedContent {std::string(1u << 20, 'x'),
            {}} << std::optional(ExtractedContent {std::string(most, 'x'), {}});
        // maxCharacters accented characters take three times as many bytes and are all kept, so
        // the limit counts characters, not bytes.
        QTest::newRow("many bytes, few characters") << ExtractedContent {repeat(accented, most),
            {}} << std::optional(ExtractedContent {repeat(accented, most), {}});
        // With 7 characters too many, the cut falls after the last whole character and never
        // between an e and its accent; the tag passes with the text.
        QTest::newRow("cut between characters") << ExtractedContent {repeat(accented, most + 7),
            {"dog"}} << std::optional(ExtractedContent {repeat(accented, most), {"dog"}});
        QTest::newRow("the most tags") << ExtractedContent {std::nullopt, eight}
                                       << std::optional(ExtractedContent {std::nullopt, eight});
        QTest::newRow("a tag too many")
            << ExtractedContent {std::nullopt, nine} << std::optional<ExtractedContent>();
        // A comma, a capital letter or one byte more than maxTagBytes makes a tag no label;
        // letters beyond ASCII are allowed.
        QTest::newRow("a tag with a comma")
            << ExtractedContent {std::nullopt, {"dog,cat"}} << std::optional<ExtractedContent>();
        QTest::newRow("a tag in capitals")
            << ExtractedContent {std::nullopt, {"Dog"}} << std::optional<ExtractedContent>();
        QTest::newRow("a label beyond ASCII")
            << ExtractedContent {std::nullopt, {"pie\u0142_i_kot", "sunset_sunrise"}}
            << std::optional(
                   ExtractedContent {std::nullopt, {"pie\u0142_i_kot", "sunset_sunrise"}});
        QTest::newRow("a tag too long") << ExtractedContent {std::nullopt,
            {std::string(ExtractedContent::maxTagBytes + 1, 'a')}}
                                        << std::optional<ExtractedContent>();
    }
    void contentWithinWhatTheIndexKeeps()
    {
        QFETCH(ExtractedContent, sent);
        QFETCH(std::optional<ExtractedContent>, taken);
        const auto decoded = decodeContentReply(payloadOf(encodeContentReply(sent)));
        // A row whose taken is empty expects the whole reply to be refused, not trimmed.
        QCOMPARE(bool(decoded), bool(taken));
        if (taken)
            QVERIFY(*decoded == taken); // QCOMPARE would print 50,000 characters
    }

    // Frames arrive in pieces of any size; an announced length above the maximum breaks the stream.
    void framesSplitAnywhere()
    {
        // Three frames back to back: ready, a content reply and a media reply saying nothing was
        // found.
        const std::string stream = encodeReady() + encodeContentReply(ExtractedContent {"text", {}})
            + encodeMediaReply(std::nullopt);
        // Piece sizes from 1 to 7 bytes put the cuts inside length headers as well as inside
        // payloads.
        for (std::size_t piece = 1; piece <= 7; ++piece) {
            FrameReader reader;
            std::vector<std::string> payloads;
            for (std::size_t i = 0; i < stream.size(); i += piece) {
                reader.feed(std::string_view(stream).substr(i, piece));
                // Drained after each feed, since one piece may finish a frame and, with the pieces
                // before it, more than one.
                while (auto payload = reader.next())
                    payloads.push_back(*payload);
            }
            QCOMPARE(payloads.size(), std::size_t(3));
            QVERIFY(decodeReady(payloads[0]));
            QCOMPARE(
                decodeContentReply(payloads[1])->value().text, std::optional<std::string>("text"));
        }
        FrameReader reader;
        // A header announcing more than the maximum breaks the stream at once, without waiting for
        // the payload it announces.
        reader.feed(std::string("\x01\x00\x00\x02", 4)); // 32 MiB + 1
        QVERIFY(!reader.next());
        QVERIFY(reader.broken());
    }
};

QTEST_GUILESS_MAIN(ExtractProtocolTest)
#include "ExtractProtocolTest.moc"
