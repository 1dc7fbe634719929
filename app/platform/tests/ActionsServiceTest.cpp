#include "app/platform/ActionsService.h"
#include "app/model/shell/AmbrelActions.h"
#include "app/model/tests/ModelFixture.h"
#include "app/platform/tests/PrivateBus.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QtTest>

#include <thread>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// The service over a model of a real small index, exported on a private bus; calls come from a
// connection of their own, as from another process.
struct Fixture {
    PrivateBus bus;
    TemporaryLibrary library;
    ModelEnvironment environment;
    std::unique_ptr<AppModel> model = library.model(environment);
    int broughtForward = 0;
    ActionsService service {*model, [this] { ++broughtForward; }};
    QDBusConnection client = bus.connect("client");

    bool exported() { return bus.running() && service.registerOn(bus.connect("service")); }

    QDBusMessage call(const QString& method, const QVariantList& arguments = {})
    {
        // To the service's connection by its unique name.
        QDBusMessage message = QDBusMessage::createMethodCall(
            serviceName(), AmbrelActions::busPath, AmbrelActions::busInterface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = client.asyncCall(message, 30000);
        (void)QTest::qWaitFor([&pending] { return pending.isFinished(); }, 30000);
        return pending.reply();
    }

    // The call made from a thread of its own while this one, the interface thread, is blocked
    // until the answer comes.
    QDBusMessage callWhileBlocked(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            serviceName(), AmbrelActions::busPath, AmbrelActions::busInterface, method);
        message.setArguments(arguments);
        QDBusMessage reply;
        std::thread caller([&] { reply = client.call(message, QDBus::Block, 30000); });
        caller.join();
        return reply;
    }

    QString serviceName() { return QDBusConnection(QStringLiteral("service")).baseService(); }
};

QStringList pathsOf(const QDBusMessage& reply)
{
    QStringList paths;
    for (const QByteArray& path : qdbus_cast<QList<QByteArray>>(reply.arguments().value(0)))
        paths << QString::fromUtf8(path);
    return paths;
}

} // namespace

// The actions on the session bus: Find with its limit, LatestDownload, Search, and failures as
// bus errors with the user's message.
class ActionsServiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qDBusRegisterMetaType<QList<QByteArray>>(); }

    void findAnswersFromTheModelsIndex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("found"); // -1: refused
        QTest::newRow("limit 1") << "pdf" << 1 << 1;
        QTest::newRow("limit 200") << "pdf" << 200 << 3;
        QTest::newRow("limit 0") << "pdf" << 0 << -1;
        QTest::newRow("limit 201") << "pdf" << 201 << -1;
        QTest::newRow("limit -1") << "pdf" << -1 << -1;
        QTest::newRow("only stop words") << "the" << 20 << 0;
    }
    void findAnswersFromTheModelsIndex()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(int, found);
        Fixture f;
        QVERIFY2(f.exported(), "no private bus");
        const QDBusMessage reply = f.call("Find", {text, limit});
        if (found < 0) {
            QCOMPARE(reply.errorName(), AmbrelActions::invalidLimitError);
            QCOMPARE(reply.errorMessage(), "The limit must be a number from 1 to 200.");
            return;
        }
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const QStringList paths = pathsOf(reply);
        QCOMPARE(paths.size(), found);
        if (found > 0)
            QCOMPARE(paths.front(), QString::fromStdString(f.library.path("Downloads/report.pdf")));
    }

    void latestDownloadAndItsError()
    {
        Fixture f;
        QVERIFY2(f.exported(), "no private bus");
        QDBusMessage reply = f.call("LatestDownload");
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(QString::fromUtf8(qdbus_cast<QByteArray>(reply.arguments().value(0))),
            QString::fromStdString(f.library.path("Downloads/report.pdf")));

        // Nothing arrived yet: the Downloads folder's files leave the index.
        f.library.store->remove(
            {f.library.path("Downloads/report.pdf"), f.library.path("Downloads/photo.jpg"),
                f.library.path("Downloads/song.mp3"), f.library.path("Downloads/setup.zip")});
        reply = f.call("LatestDownload");
        QCOMPARE(reply.errorName(), AmbrelActions::noDownloadsError);
        QCOMPARE(reply.errorMessage(), "Nothing has arrived in Downloads yet.");
    }

    void searchTypesIntoTheMainWindowAndBringsItForward()
    {
        Fixture f;
        QVERIFY2(f.exported(), "no private bus");
        // The caller has its answer first; the window follows.
        QDBusMessage reply = f.call("Search", {"holiday photos"});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE_WITH_TIMEOUT(f.broughtForward, 1, 10000);
        QCOMPARE(f.model->searchText(), "holiday photos");
        // The same text again starts nothing new but still brings the window forward.
        reply = f.call("Search", {"holiday photos"});
        QTRY_COMPARE_WITH_TIMEOUT(f.broughtForward, 2, 10000);
    }

    // The calls are answered off the interface thread: a busy window keeps no caller waiting.
    // Search's window work follows once that thread is free.
    void answersWhileTheInterfaceThreadIsBusy_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("find") << "Find" << QVariantList {"report", 1};
        QTest::newRow("latest download") << "LatestDownload" << QVariantList {};
        QTest::newRow("search") << "Search" << QVariantList {"report"};
    }
    void answersWhileTheInterfaceThreadIsBusy()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        Fixture f;
        QVERIFY2(f.exported(), "no private bus");
        const QDBusMessage reply = f.callWhileBlocked(method, arguments);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        if (method == "Search") {
            QCOMPARE(f.broughtForward, 0);
            QTRY_COMPARE_WITH_TIMEOUT(f.broughtForward, 1, 10000);
            QCOMPARE(f.model->searchText(), "report");
            return;
        }
        const QVariant value = reply.arguments().value(0);
        const QByteArray path = method == "Find" ? qdbus_cast<QList<QByteArray>>(value).value(0)
                                                 : qdbus_cast<QByteArray>(value);
        QCOMPARE(path.toStdString(), f.library.path("Downloads/report.pdf"));
    }

    // Any program of the session can send a text; one longer than a search field holds is
    // refused before it reaches the window or the parser.
    void longTextsAreRefused_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        const QString bound(AmbrelActions::maximumTextLength, 'a');
        QTest::newRow("search, at the bound") << "Search" << bound << false;
        QTest::newRow("search, one past it") << "Search" << bound + "b" << true;
        QTest::newRow("search, a megabyte") << "Search" << QString(1 << 20, 'x') << true;
        // Counted in characters: an emoji is one, though it takes two UTF-16 units.
        const QString emoji = QString::fromUtf8("\U0001F600");
        QTest::newRow("search, emoji at the bound")
            << "Search" << emoji.repeated(AmbrelActions::maximumTextLength) << false;
        QTest::newRow("search, emoji one past it")
            << "Search" << emoji.repeated(AmbrelActions::maximumTextLength + 1) << true;
        QTest::newRow("find, at the bound") << "Find" << bound << false;
        QTest::newRow("find, one past it") << "Find" << bound + "b" << true;
    }
    void longTextsAreRefused()
    {
        QFETCH(QString, method);
        QFETCH(QString, text);
        QFETCH(bool, refused);
        Fixture f;
        QVERIFY2(f.exported(), "no private bus");
        const QVariantList arguments
            = method == "Find" ? QVariantList {text, 20} : QVariantList {text};
        const QDBusMessage reply = f.call(method, arguments);
        if (!refused) {
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
            if (method == "Search") {
                QTRY_COMPARE_WITH_TIMEOUT(f.broughtForward, 1, 10000);
                QCOMPARE(f.model->searchText(), text.toStdString());
            }
            return;
        }
        QCOMPARE(reply.errorName(), AmbrelActions::textTooLongError);
        QCOMPARE(reply.errorMessage(), "The search text is longer than 4096 characters.");
        QTest::qWait(100); // nothing is left to happen after the answer
        QCOMPARE(f.model->searchText(), std::string());
        QCOMPARE(f.broughtForward, 0);
    }
};

QTEST_GUILESS_MAIN(ActionsServiceTest)
#include "ActionsServiceTest.moc"
