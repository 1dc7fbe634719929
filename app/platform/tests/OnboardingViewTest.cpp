/*
 * Loads the OnboardingSheet QML item offscreen through ScreenHarness, over a ShellFixture built
 * with onboarding to show. Each test that expects the sheet starts the model, loads the sheet and
 * waits for it to open before it presses keys or clicks. The checks read the sheet's properties,
 * the model's showsOnboarding, the saved settings and the engine's start count. Each test that
 * starts the model ends by verifying that its jobs settle.
 */
#include "app/platform/tests/ShellFixture.h"
#include "app/views/tests/ScreenHarness.h"

#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Loads the sheet and waits until it is open; the sheet, or null.
QObject* openSheet(ScreenHarness& screen)
{
    // The sheet is written as inline QML that imports the Ambrel module, so a failed load returns
    // null here.
    if (!screen.loadQml("import QtQuick\nimport Ambrel\nItem { OnboardingSheet {} }"))
        return nullptr;
    auto* sheet = screen.find<QObject>("onboardingSheet");
    // A sheet that is not found, or not opened within 10 seconds, gives null, and each caller
    // fails on it with QVERIFY.
    if (!sheet || !QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 10000))
        return nullptr;
    return sheet;
}

} // namespace

// The welcome sheet over a model that waits for it: what it says about this machine, and that
// Return anywhere, or the button, starts indexing while Escape leaves it up.
class OnboardingViewTest : public QObject {
    Q_OBJECT

private slots:
    // A fixed English locale keeps the texts compared below the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void saysWhatIsTrueHere()
    {
        ShellFixture f(/*showsOnboarding*/ true);
        f.model->start();
        ScreenHarness screen({900, 640});
        auto* sheet = openSheet(screen);
        QVERIFY(sheet);
        QCOMPARE(screen.find("onboardingTitle")->property("text").toString(), "Welcome to Ambrel");
        QStringList details;
        for (const OnboardingFact& fact : f.shell->onboarding().facts)
            details << fact.detail;
        // The facts come in a fixed order: the folders indexed, then where the index lives, then
        // Trash.
        QCOMPARE(details.at(0), "Downloads, Documents, Pictures, Videos, Music");
        QVERIFY(details.at(1).contains("The index lives in"));
        QVERIFY(details.at(2).contains("Trash"));
        screen.screenshot("sheet");
        // Nothing is scanned while it shows.
        QCOMPARE(f.environment.engine->startCount, 0);
        QVERIFY(f.environment.jobs->settle());
    }

    void returnStartsIndexingEscapeDoesNot_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }

    void returnStartsIndexingEscapeDoesNot()
    {
        QFETCH(int, key);
        ShellFixture f(/*showsOnboarding*/ true);
        f.model->start();
        ScreenHarness screen({900, 640});
        auto* sheet = openSheet(screen);
        QVERIFY(sheet);

        // Escape is pressed first, so the Return that follows shows that the sheet was still there
        // and still taking keys.
        screen.key(Qt::Key_Escape);
        QVERIFY(sheet->property("visible").toBool());
        QVERIFY(f.model->showsOnboarding());

        // Both data rows, Return and keypad Enter, must finish onboarding, save
        // didFinishOnboarding and start the engine exactly once.
        screen.key(key);
        QVERIFY(!f.model->showsOnboarding());
        QVERIFY(f.settings().boolean("didFinishOnboarding"));
        QCOMPARE(f.environment.engine->startCount, 1);
        // The sheet is hidden after the model changes, not at once, so its visibility is polled.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->property("visible").toBool(), 10000);
        QVERIFY(f.environment.jobs->settle());
    }

    void theButtonStartsIndexing()
    {
        ShellFixture f(/*showsOnboarding*/ true);
        f.model->start();
        ScreenHarness screen({900, 640});
        auto* sheet = openSheet(screen);
        QVERIFY(sheet);
        screen.click(screen.find("startIndexing"));
        QVERIFY(!f.model->showsOnboarding());
        QCOMPARE(f.environment.engine->startCount, 1);
        QVERIFY(f.environment.jobs->settle());
    }

    void hiddenOnceFinished()
    {
        // With onboarding finished and the model never started, the sheet loads but stays
        // invisible. It is read at once, without waiting for it to open.
        ShellFixture f(/*showsOnboarding*/ false);
        ScreenHarness screen({900, 640});
        QVERIFY(screen.loadQml("import QtQuick\nimport Ambrel\n"
                               "Item { OnboardingSheet {} }"));
        QVERIFY(!screen.find<QObject>("onboardingSheet")->property("visible").toBool());
    }
};

QTEST_MAIN(OnboardingViewTest)
#include "OnboardingViewTest.moc"
