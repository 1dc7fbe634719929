/*
 * Tests Updates, which holds the app's update state, by building it over functions the Fixture
 * provides. Those functions record each requested URL and keep its completion callback, record
 * opened pages, read a clock the test moves, and report build version 1.0. Tests call start, then
 * checkNow, then finish the held request with answer, so the state can be inspected while a check
 * is still open. Settings live in memory, so each fixture starts from nothing but what its
 * arguments set.
 */
#include "app/model/shell/Updates.h"
#include "app/model/AppSettings.h"

#include <QtTest>

using namespace ambrel;

namespace {

// The Updates object over memory settings, a fixed clock and a fetcher that records each
// request and answers when the test says.
struct Fixture {
    std::shared_ptr<AppSettings> settings;
    QList<QUrl> requests;
    // Completion callback of the one open fetch; empty when no request is outstanding.
    std::function<void(Updates::Fetch)> pending;
    QList<QUrl> opened;
    // Seconds since the Unix epoch; the clock below reads this field, so tests move time by adding
    // to it.
    double now = 1'800'000'000;
    // How far the clock moves with every reading, as a real clock does between two readings.
    double step = 0;
    std::unique_ptr<Updates> updates;

    explicit Fixture(const QStringList& arguments = {}, const QString& builtIn = {})
        : settings(
            std::make_shared<AppSettings>(arguments, std::make_unique<MemorySettingsStore>()))
    {
        // Dependencies in order: settings, fetch, page opener, clock, build version, built-in feed
        // address. The clock adds step before returning, so with step 0 every reading equals now.
        updates = std::make_unique<Updates>(Updates::Dependencies {settings,
            [this](const QUrl& url, std::function<void(Updates::Fetch)> done) {
                requests << url;
                pending = std::move(done);
            },
            [this](const QUrl& page) { opened << page; }, [this] { return now += step; }, "1.0",
            builtIn});
    }

    void answer(QByteArray body, QString error = {})
    {
        // Taking the callback out clears pending first, so answering with no open request fails
        // QVERIFY, and a fetch started from inside the callback can store its own.
        auto done = std::exchange(pending, nullptr);
        QVERIFY(done);
        done({std::move(body), std::move(error)});
    }
};

// Giving the feed as launch arguments sets it before Updates is built, the point at which the
// tests below expect it to count.
const QStringList withFeed {"-AmbrelUpdateFeedURL", "https://ambrel.example/feed.xml"};

QByteArray feedWith(const char* version)
{
    return "<rss><channel><item><version>" + QByteArray(version)
        + "</version><link>https://ambrel.example/r</link></item></channel></rss>";
}

} // namespace

// The update holder: nothing without a feed, settings written at once, one check at a time, a
// newer version announced with its page, and a bad feed reported without retrying.
class UpdatesTest : public QObject {
    Q_OBJECT

private slots:
    void withoutAFeedNothingChecks()
    {
        Fixture f;
        // With no setting and an empty built-in address, start leaves the holder unstarted and
        // checkNow sends nothing.
        f.updates->start();
        QVERIFY(!f.updates->started());
        QVERIFY(!f.updates->isSetUp());
        f.updates->checkNow();
        QVERIFY(f.requests.isEmpty());
        QCOMPARE(f.updates->lastCheckText(), "Never");
        QCOMPARE(Updates::words().notSetUp, "Updates aren't set up in this build.");
    }

    void aFeedSetLaterShowsTheSettingsButChecksOnlyAfterTheNextLaunch()
    {
        Fixture f;
        f.updates->start();
        QSignalSpy state(f.updates.get(), &Updates::stateChanged);
        // The setting is written after start: refresh then reports the feed as set up and emits
        // stateChanged, yet checkNow still sends no request.
        f.settings->setValue("AmbrelUpdateFeedURL", "https://ambrel.example/feed.xml");
        f.updates->refresh();
        QVERIFY(f.updates->isSetUp());
        QVERIFY(state.count() >= 1);
        f.updates->checkNow();
        QVERIFY(f.requests.isEmpty());
    }

    void betasAreStoredAndAskedForAtOnce()
    {
        Fixture f(withFeed);
        QSignalSpy changed(f.updates.get(), &Updates::includeBetasChanged);
        f.updates->setIncludeBetas(true);
        // The choice is written to settings in the same call.
        QCOMPARE(f.settings->value("includeBetaUpdates"), QVariant(true));
        QCOMPARE(f.updates->allowedChannels(), std::set<QString> {"beta"});
        // Setting the same value again emits no second change.
        f.updates->setIncludeBetas(true);
        QCOMPARE(changed.count(), 1);
    }

    void aCheckAnnouncesANewerVersion()
    {
        Fixture f(withFeed);
        f.updates->start();
        QVERIFY(f.updates->started());
        QVERIFY(f.requests.isEmpty()); // automatic checks are off unless turned on
        QSignalSpy found(f.updates.get(), &Updates::updateFound);

        f.updates->checkNow();
        // While the first request is open this call must not send another.
        f.updates->checkNow(); // one check at a time
        QCOMPARE(f.requests, QList<QUrl> {QUrl("https://ambrel.example/feed.xml")});
        QVERIFY(f.updates->checking());
        // The check time is stored when the request goes out, before any answer; with step 0 the
        // stored reading is exactly now.
        QCOMPARE(f.settings->value("lastUpdateCheck").toDouble(), f.now);
        f.now += 3 * 3600;
        QCOMPARE(f.updates->lastCheckText(), "3 hours ago");

        // 1.2 is newer than the build's 1.0, so it is announced once and its page becomes the
        // release link.
        f.answer(feedWith("1.2"));
        QVERIFY(!f.updates->checking());
        QCOMPARE(f.updates->statusText(), "Ambrel 1.2 is available.");
        QCOMPARE(found.count(), 1);
        f.updates->openRelease();
        QCOMPARE(f.opened, QList<QUrl> {QUrl("https://ambrel.example/r")});

        f.updates->checkNow();
        // A feed whose newest release equals the build reports up to date and clears the link left
        // by the earlier answer.
        f.answer(feedWith("1.0"));
        QCOMPARE(f.updates->statusText(), "Ambrel is up to date.");
        QVERIFY(f.updates->releaseLink().isEmpty());
    }

    // The time since the last check reads as past from the moment it ran, also on a clock that
    // moves between readings, and ages as the text is refreshed; a refresh that changes nothing
    // tells nothing.
    void lastCheckTextAges_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("later");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("told");
        // Columns: clock step per reading, time added after the check, expected text, and
        // lastCheckChanged signals. With no time passed, or with a clock that moved a thousandth
        // of a second, the text still reads 1 second ago.
        QTest::newRow("at once") << 0.0 << 0.0 << "1 second ago" << 0;
        QTest::newRow("at once, moving clock") << 0.001 << 0.0 << "1 second ago" << 0;
        QTest::newRow("a moment later, moving clock") << 0.001 << 0.5 << "1 second ago" << 0;
        QTest::newRow("35 seconds later") << 0.0 << 35.0 << "35 seconds ago" << 1;
        QTest::newRow("3 hours later, moving clock") << 0.001 << 3 * 3600.0 << "3 hours ago" << 1;
    }
    void lastCheckTextAges()
    {
        QFETCH(double, step);
        QFETCH(double, later);
        QFETCH(QString, text);
        QFETCH(int, told);
        Fixture f(withFeed);
        f.step = step;
        f.updates->start();
        f.updates->checkNow();
        QCOMPARE(f.updates->lastCheckText(), "1 second ago");
        QSignalSpy changed(f.updates.get(), &Updates::lastCheckChanged);
        f.now += later;
        // Only a refresh whose text differs from the one shown emits; the second refresh below
        // changes nothing and must stay silent.
        f.updates->refreshLastCheckText();
        QCOMPARE(f.updates->lastCheckText(), text);
        QCOMPARE(changed.count(), told);
        f.updates->refreshLastCheckText();
        QCOMPARE(changed.count(), told);
    }

    void aBadFeedIsReportedOnceAndNotRetried_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("status");
        // A fetch failure shows a fixed prefix followed by the loader's message.
        QTest::newRow("load error") << withFeed << QByteArray() << "Host not found"
                                    << "The update feed could not be read: Host not found";
        QTest::newRow("parse error") << withFeed << QByteArray("<html>") << ""
                                     << "The update feed could not be read: ";
        // An http address is refused before any request, so pending stays empty and the answer
        // step is skipped.
        QTest::newRow("http feed is not read")
            << QStringList {"-AmbrelUpdateFeedURL", "http://ambrel.example/feed.xml"}
            << QByteArray() << ""
            << "The update feed must be an https address.";
    }
    void aBadFeedIsReportedOnceAndNotRetried()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, status);
        Fixture f(arguments);
        f.updates->start();
        f.updates->checkNow();
        if (f.pending)
            f.answer(body, error);
        QVERIFY2(f.updates->statusText().startsWith(status), qPrintable(f.updates->statusText()));
        QVERIFY(!f.updates->checking());
        const auto requests = f.requests.size();
        // Gives any timer the failure set up 50 ms to fire; the request count must not grow, so a
        // bad feed is not fetched again unasked.
        QTest::qWait(50);
        QCOMPARE(f.requests.size(), requests);
    }

    void automaticChecksRunWhenDueAndAreWrittenBack()
    {
        Fixture f(withFeed);
        f.settings->setValue("automaticallyChecksForUpdates", true);
        // One hour since the last check is not yet due at start, while two days below is, so the
        // interval lies between the two.
        f.settings->setValue("lastUpdateCheck", f.now - 3600); // checked an hour ago
        f.updates->start();
        QVERIFY(f.updates->automaticallyChecks());
        QVERIFY(f.requests.isEmpty());

        Fixture due(withFeed);
        due.settings->setValue("automaticallyChecksForUpdates", true);
        due.settings->setValue("lastUpdateCheck", due.now - 2 * 86400.0);
        due.updates->start();
        QCOMPARE(due.requests.size(), 1);

        // Turning automatic checks off is written straight to settings.
        f.updates->setAutomaticallyChecks(false);
        QCOMPARE(f.settings->value("automaticallyChecksForUpdates"), QVariant(false));
    }

    void anAnswerAfterTheHolderIsGoneIsDropped()
    {
        Fixture f(withFeed);
        f.updates->start();
        f.updates->checkNow();
        // Keeps the callback while the holder is destroyed, as a network answer arriving late
        // would.
        auto done = std::exchange(f.pending, nullptr);
        f.updates.reset();
        // The call must not reach the destroyed holder; getting to the end of the test is the
        // check.
        done({feedWith("9.0"), {}}); // no crash, nothing to tell
    }
};

QTEST_GUILESS_MAIN(UpdatesTest)
#include "UpdatesTest.moc"
