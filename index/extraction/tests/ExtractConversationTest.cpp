#include "index/extraction/ExtractConversation.h"

#include <QTest>
#include <cstdlib>

using namespace ambrel;
using namespace ambrel::ExtractProtocol;
using State = ExtractConversation::State;

Q_DECLARE_METATYPE(ambrel::ExtractConversation::State)

namespace {

const Request request {Kind::content, {"/home/u/a.txt", "documents", "txt", false, 0}};

std::string answer(std::uint32_t number, const std::string& text)
{
    return numbered(number, encodeContentReply(ExtractedContent {text, {}}));
}

} // namespace

// What the indexer makes of what a helper sends: exactly one numbered answer per request.
class ExtractConversationTest : public QObject {
    Q_OBJECT

private slots:
    // Requests are numbered from 1; the helper's answer to each, in pieces of any size, is
    // taken, and the conversation is ready for the next.
    void answersInTurn()
    {
        for (std::size_t piece = 1; piece <= 9; piece += 4) {
            ExtractConversation conversation;
            const auto hear = [&](const std::string& bytes) {
                for (std::size_t i = 0; i < bytes.size(); i += piece)
                    conversation.hear(std::string_view(bytes).substr(i, piece));
            };
            hear(encodeReady());
            QCOMPARE(conversation.state(), State::idle);
            for (std::uint32_t number = 1; number <= 3; ++number) {
                const std::string frame = conversation.ask(request);
                const auto sent = splitNumber(std::string_view(frame).substr(4));
                QCOMPARE(sent->number, number);
                QCOMPARE(decodeRequest(sent->payload)->target, request.target);
                QCOMPARE(conversation.state(), State::asked);
                hear(answer(number, std::to_string(number)));
                QCOMPARE(conversation.state(), State::answered);
                const auto reply = decodeContentReply(conversation.takeAnswer());
                QCOMPARE(reply->value().text, std::optional(std::to_string(number)));
                QCOMPARE(conversation.state(), State::idle);
            }
        }
    }

    // Requests may be made ahead of the answers to the earlier ones; the answers come in the
    // order of the requests, several in one piece or not, and are taken in that order.
    void answersToRequestsMadeAhead()
    {
        ExtractConversation conversation;
        conversation.hear(encodeReady());
        for (std::uint32_t number = 1; number <= 3; ++number)
            QCOMPARE(
                splitNumber(std::string_view(conversation.ask(request)).substr(4))->number, number);
        QCOMPARE(conversation.state(), State::asked);
        QCOMPARE(conversation.unanswered(), std::size_t(3));
        conversation.hear(answer(1, "1") + answer(2, "2"));
        for (const char* text : {"1", "2"}) {
            QCOMPARE(conversation.state(), State::answered);
            QCOMPARE(decodeContentReply(conversation.takeAnswer())->value().text,
                std::optional<std::string>(text));
        }
        QCOMPARE(conversation.state(), State::asked);
        QCOMPARE(conversation.unanswered(), std::size_t(1));
        conversation.ask(request); // the fourth, while the third is awaited
        conversation.hear(answer(3, "3"));
        QCOMPARE(decodeContentReply(conversation.takeAnswer())->value().text,
            std::optional<std::string>("3"));
        QCOMPARE(conversation.state(), State::asked);
        conversation.hear(answer(4, "4"));
        conversation.takeAnswer();
        QCOMPARE(conversation.state(), State::idle);
        QCOMPARE(conversation.unanswered(), std::size_t(0));
    }

    // Anything out of turn is a fault, and nothing after it is taken.
    void outOfTurn_data()
    {
        // Requests made after the ready message, each answered before the next; negative:
        // that many made at once.
        QTest::addColumn<int>("asked");
        QTest::addColumn<QByteArray>("heard");
        const auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
        QTest::newRow("no ready message first") << 0 << bytes(answer(1, "a"));
        QTest::newRow("ready twice") << 0 << bytes(encodeReady() + encodeReady());
        QTest::newRow("speaks when nothing was asked") << 0 << bytes(encodeReady() + "\x01");
        QTest::newRow("answers another request") << 1 << bytes(encodeReady() + answer(2, "b"));
        QTest::newRow("answers an earlier request") << 2 << bytes(encodeReady() + answer(1, "a"));
        QTest::newRow("answers a later request first")
            << -2 << bytes(encodeReady() + answer(2, "b") + answer(1, "a"));
        QTest::newRow("answers one more than was asked")
            << -2 << bytes(encodeReady() + answer(1, "a") + answer(2, "b") + answer(3, "c"));
        QTest::newRow("answers twice")
            << 1 << bytes(encodeReady() + answer(1, "a") + answer(1, "a"));
        QTest::newRow("answer followed by the start of another")
            << 1 << bytes(encodeReady() + answer(1, "a") + "\x05\x00");
        QTest::newRow("answer without a number") << 1 << bytes(encodeReady() + frame("\x01"));
        QTest::newRow("announces more than a frame holds")
            << 1 << bytes(encodeReady() + std::string("\xff\xff\xff\xff", 4));
    }
    void outOfTurn()
    {
        QFETCH(int, asked);
        QFETCH(QByteArray, heard);
        ExtractConversation conversation;
        const std::string stream = heard.toStdString();
        // The ready message comes first, then the rest once the requests were made.
        const std::size_t ready = stream.starts_with(encodeReady()) ? encodeReady().size() : 0;
        conversation.hear(stream.substr(0, ready));
        for (int i = 0; i < -asked; ++i)
            conversation.ask(request);
        for (int i = 0; i < asked; ++i) {
            conversation.ask(request);
            if (i + 1 < asked) { // the earlier requests are answered in turn
                conversation.hear(answer(std::uint32_t(i + 1), "x"));
                conversation.takeAnswer();
            }
        }
        conversation.hear(stream.substr(ready));
        QCOMPARE(conversation.state(), State::fault);
        QVERIFY(conversation.takeAnswer().empty());
        conversation.hear(answer(std::uint32_t(std::abs(asked)), "late"));
        QCOMPARE(conversation.state(), State::fault);
        QVERIFY(conversation.ask(request).empty());
    }
};

QTEST_GUILESS_MAIN(ExtractConversationTest)
#include "ExtractConversationTest.moc"
