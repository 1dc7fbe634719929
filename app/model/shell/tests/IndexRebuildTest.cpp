/*
 * Qt Test cases for IndexRebuild, the object that asks the model's engine to rebuild the index.
 * Each case builds a TemporaryLibrary and a ModelEnvironment, whose engine counts rebuild requests
 * in rebuildCount and keeps one promise per request in rebuilds. Because the test fulfils or fails
 * those promises itself, it decides exactly when a rebuild's scan ends. Each stateful case
 * finishes by requiring jobs->settle() to return true.
 */
#include <QtTest>

#include "app/model/shell/IndexRebuild.h"
#include "app/model/tests/ModelFixture.h"

using namespace ambrel;
using namespace ambrel::test;

// Rebuilding the index: never before indexing started, one rebuild at a time however often it
// is asked for, and available again once the rebuild's scan has ended.
class IndexRebuildTest : public QObject {
    Q_OBJECT

private slots:
    void waitsForIndexingToStart()
    {
        TemporaryLibrary library;
        ModelEnvironment environment;
        // The onboarding flag is true, so model->start() does not begin indexing; that is why
        // start() is refused below and the engine sees no rebuild.
        auto model = library.model(environment, /*showsOnboarding*/ true);
        IndexRebuild rebuild(*model);
        QSignalSpy changed(&rebuild, &IndexRebuild::changed);
        model->start();
        QVERIFY(!rebuild.available());
        QVERIFY(!rebuild.start());
        QCOMPARE(environment.engine->rebuildCount, 0);

        model->finishOnboarding();
        // Only at least one changed signal is required, since finishing onboarding may report more
        // than one state change.
        QVERIFY(changed.count() >= 1);
        QVERIFY(rebuild.available());
        QVERIFY(environment.jobs->settle());
    }

    void repeatedRequestsStartOneRebuild()
    {
        TemporaryLibrary library;
        ModelEnvironment environment;
        // Without the onboarding flag, start() begins indexing at once, so the rebuild is
        // available as soon as it is constructed.
        auto model = library.model(environment);
        model->start();
        IndexRebuild rebuild(*model);
        QVERIFY(rebuild.available());

        QVERIFY(rebuild.start());
        QVERIFY(rebuild.running());
        QVERIFY(!rebuild.available());
        // Both requests made while a rebuild runs are refused, so the count below stays at 1.
        QVERIFY(!rebuild.start());
        QVERIFY(!rebuild.start());
        QCOMPARE(environment.engine->rebuildCount, 1);

        // The rebuild's scan ends: it may run again.
        environment.engine->rebuilds.at(0).set_value();
        // running() clears only after the fulfilled promise is seen, so QTRY polls for up to 30
        // seconds instead of checking once.
        QTRY_VERIFY_WITH_TIMEOUT(!rebuild.running(), 30000);
        QVERIFY(rebuild.available());
        QVERIFY(rebuild.start());
        // The second rebuild is the one whose promise sits at index 1 of rebuilds.
        QCOMPARE(environment.engine->rebuildCount, 2);

        // A rebuild that fails ends all the same.
        environment.engine->rebuilds.at(1).set_exception(
            std::make_exception_ptr(std::runtime_error("disk gone")));
        QTRY_VERIFY_WITH_TIMEOUT(!rebuild.running(), 30000);
        // This passes only if the rebuild that failed with an exception left no background job
        // unsettled.
        QVERIFY(environment.jobs->settle());
    }

    void theQuestionSaysWhatIsLost()
    {
        // The question and button titles are compared exactly, but the explanation is only checked
        // for two phrases, so the text around them may change.
        QCOMPARE(IndexRebuild::question(), QStringLiteral("Rebuild the index?"));
        QVERIFY(IndexRebuild::explanation().contains("text recognised"));
        QVERIFY(IndexRebuild::explanation().contains("Your files are not changed."));
        QCOMPARE(IndexRebuild::confirmTitle(), QStringLiteral("Rebuild Index"));
        QCOMPARE(IndexRebuild::cancelTitle(), QStringLiteral("Cancel"));
    }
};

QTEST_GUILESS_MAIN(IndexRebuildTest)
#include "IndexRebuildTest.moc"
