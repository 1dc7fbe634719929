/*
 * Drives the clean-up review screen for old screenshots through ScreenHarness over a
 * TidyScreenFixture index, checking the ticks, the move button, the Trash confirmation, the move
 * and its Undo. Review makes three screenshots, records their checksums before anything moves,
 * builds the model, finishes the scan and points the model at the screenshots card, all before the
 * screen exists. Each test then loads the view, waits for three ticks and acts through clicks and
 * keys. Its checks read both the screen's texts and the files on disk, in the Trash and in the
 * store.
 */
#include "app/model/tidy/CleanupReviewModel.h"
#include "app/views/Theme.h"
#include "app/views/tests/ScreenHarness.h"
#include "app/views/tests/TidyScreenFixture.h"

#include "search/ByteSize.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <map>

#include <unistd.h>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Three old screenshots of different sizes, the index ready, the review list of their card.
struct Review {
    // Members are destroyed in reverse order, so the screen goes first and the fixture, which
    // holds the model the screen shows, goes last.
    TidyScreenFixture fixture;
    std::vector<FileRecord> shots;
    // Each shot's checksum from before any move, keyed by path, so Undo can be checked to bring
    // back the very same bytes.
    std::map<std::string, QByteArray> sums;
    std::unique_ptr<ScreenHarness> screen;

    Review()
    {
        // Each shot gets a different third argument, so the files' sizes differ and the sums
        // sizeOf gives tell apart which files a text counts.
        shots.push_back(fixture.addOldScreenshot("Pictures/Screenshot one.png", Qt::darkCyan, 160));
        shots.push_back(fixture.addOldScreenshot("Pictures/Screenshot two.png", Qt::darkRed, 200));
        // The third shot alone lies under Documents, the folder that the locked-folder case of
        // aVanishedFileIsNotMoved makes unreadable.
        shots.push_back(fixture.addOldScreenshot("Documents/Screenshot three.png", Qt::gray, 240));
        for (const FileRecord& shot : shots)
            sums[shot.path] = TidyScreenFixture::checksum(shot.path);
        fixture.makeModel();
        fixture.finishScan();
        // Set before the screen is made, so the view opens on the screenshots card.
        fixture.model->setDestination(Destination::cleanupCard(CleanupCard::Kind::screenshots));
        screen = std::make_unique<ScreenHarness>(QSize(720, 520));
    }

    bool load()
    {
        // The view is told its kind as a property; after a successful load the fixture's
        // background work settles before the screen does, and false means the view failed to load.
        if (!screen->load("CleanupReviewView", {{"kind", "screenshots"}}))
            return false;
        fixture.settle();
        return screen->settle();
    }

    CleanupReviewModel* review() { return screen->find<CleanupReviewModel>("cleanupReviewModel"); }
    QList<QQuickItem*> ticks() { return screen->shown("reviewTick"); }
    QQuickItem* moveButton() { return screen->find("moveButton"); }
    QQuickItem* dialog()
    {
        auto* popup = screen->find<QObject>("trashConfirmation");
        // The popup is found as an object and its contentItem is returned; null when no popup of
        // that name is found.
        return popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    }
    bool confirming()
    {
        // The popup's own visibility, checked alongside the review model's confirming() so the
        // view and the model are seen to agree.
        return screen->find<QObject>("trashConfirmation")->property("visible").toBool();
    }
    int tickedCount()
    {
        int count = 0;
        for (QQuickItem* tick : ticks())
            count += tick->property("checked").toBool() ? 1 : 0;
        return count;
    }
    QString sizeOf(std::initializer_list<int> which) const
    {
        // Sums the byte sizes of the shots at the given indices and formats them the way the
        // screen does; sizeOf({0, 2}) is the first and third files together.
        std::int64_t bytes = 0;
        for (int i : which)
            bytes += shots[static_cast<std::size_t>(i)].size;
        return QString::fromStdString(ByteSize::format(bytes));
    }
};

} // namespace

// The review list of one clean-up card over a real index with a Trash of its own: the ticks and
// the move button, the confirmation, the move and its Undo, and the batches that must not take
// files the report no longer holds, files that vanished, or a second click while a move runs.
class CleanupReviewViewTest : public QObject {
    Q_OBJECT

private slots:
    // An English locale for every test, so the formatted sizes and the "3 files" texts match the
    // expected strings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The look is reset before and after each test, so a change of appearance in one test cannot
    // carry over into the next.
    void init() { resetLook(); }
    void cleanup() { resetLook(); }

    // A tick changes its own row and Select All the rows whose tick flips: the list never
    // resets, so the rows on screen stay the same items.
    void ticksChangeTheirRows()
    {
        Review r;
        QVERIFY(r.load());
        // Waits up to 20 seconds, since the rows only appear once the index and the report are
        // ready.
        QTRY_COMPARE_WITH_TIMEOUT(r.ticks().size(), 3, 20000);
        QAbstractItemModel* items = r.review()->itemsForView();
        // Checks the list's consistency on every change it signals, failing the test through
        // QtTest when a rule is broken.
        QAbstractItemModelTester tester(
            items, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(items, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(items, &QAbstractItemModel::modelReset);
        // Guarded pointers: a row item destroyed by a reset would turn null, and the final
        // comparison would then fail.
        QList<QPointer<QQuickItem>> rows;
        for (QQuickItem* row : r.screen->shown("reviewRow"))
            rows << row;
        QCOMPARE(rows.size(), 3);

        // All rows start ticked, so this unticks row 1, and exactly one dataChanged covering row 1
        // alone must follow.
        r.screen->click(r.ticks().at(1));
        QCOMPARE(r.tickedCount(), 2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        // Only row 1 was unticked, so Select All flips just that row and its signal starts at row
        // 1.
        r.screen->click(r.screen->find("selectionButton")); // Select All
        QCOMPARE(r.tickedCount(), 3);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 1);

        QCOMPARE(reset.size(), 0);
        QList<QPointer<QQuickItem>> shown;
        for (QQuickItem* row : r.screen->shown("reviewRow"))
            shown << row;
        // The very same row items are still shown, proving the list was never rebuilt.
        QCOMPARE(shown, rows);
    }

    void ticksAndTheMoveButton()
    {
        Review r;
        QVERIFY(r.load());
        QTRY_COMPARE_WITH_TIMEOUT(r.ticks().size(), 3, 20000);
        QCOMPARE(ScreenHarness::textOf(r.screen->find("screenTitle")), QString("Old Screenshots"));
        QCOMPARE(ScreenHarness::textOf(r.screen->find("reviewSummary")),
            "3 files \u00B7 " + r.sizeOf({0, 1, 2}));
        QVERIFY(
            ScreenHarness::textOf(r.screen->shown("reviewDetail").value(0)).startsWith("Taken "));
        // First display: everything ticked.
        QCOMPARE(r.tickedCount(), 3);
        QCOMPARE(ScreenHarness::textOf(r.screen->find("selectionButton")), QString("Select None"));
        QVERIFY(r.screen->find("selectionButton")->isEnabled());
        QCOMPARE(ScreenHarness::textOf(r.moveButton()),
            "Move Selected to Trash (" + r.sizeOf({0, 1, 2}) + ")");
        QVERIFY(r.moveButton()->isEnabled());
        // Screenshots in both appearances; light is set back afterwards so the later checks see
        // the default look.
        QVERIFY(!r.screen->screenshot("light").isEmpty());
        Theme::instance()->setAppearance(QStringLiteral("dark"));
        QVERIFY(!r.screen->screenshot("dark").isEmpty());
        Theme::instance()->setAppearance(QStringLiteral("light"));

        // Unticking one: Select All, and the button's size follows.
        r.screen->click(r.ticks().at(1));
        QCOMPARE(r.tickedCount(), 2);
        QVERIFY(!r.ticks().at(1)->property("checked").toBool());
        QCOMPARE(ScreenHarness::textOf(r.screen->find("selectionButton")), QString("Select All"));
        QCOMPARE(ScreenHarness::textOf(r.moveButton()),
            "Move Selected to Trash (" + r.sizeOf({0, 2}) + ")");
        r.screen->click(r.screen->find("selectionButton"));
        QCOMPARE(r.tickedCount(), 3);

        // Nothing ticked: the button is disabled and Return opens nothing.
        r.screen->click(r.screen->find("selectionButton"));
        QCOMPARE(r.tickedCount(), 0);
        QVERIFY(!r.moveButton()->isEnabled());
        // Focus on the root, away from any control, so Return reaches the screen's own key
        // handling.
        r.screen->root()->forceActiveFocus();
        r.screen->key(Qt::Key_Return);
        QVERIFY(!r.confirming());
        QVERIFY(!r.review()->confirming());

        // A double click opens the file and leaves its tick alone.
        r.screen->doubleClick(r.screen->shown("reviewName").at(0));
        // Opening was recorded by the fixture once, and the tick count stays at zero.
        QCOMPARE(r.fixture.opened.size(), 1);
        QCOMPARE(r.tickedCount(), 0);

        // The context menu previews the file or shows it in the file manager.
        auto* row = r.screen->shown("reviewRow").at(0);
        // Right-clicks the row's name, waits up to 10 seconds for its menu to open and returns the
        // named entry; null when the menu never opens.
        const auto menuItem = [&](const QString& name) -> QQuickItem* {
            r.screen->click(r.screen->shown("reviewName", row).at(0), Qt::RightButton);
            auto* menu = row->findChild<QObject*>("rowMenu");
            if (!QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 10000))
                return nullptr;
            return row->findChild<QQuickItem*>(name);
        };
        r.screen->click(menuItem("rowMenu.quickLook"));
        // Quick Look sets the model's preview to the first shot's URL.
        QCOMPARE(r.fixture.model->previewURL(), std::optional(r.shots[0].url()));
        r.screen->click(menuItem("rowMenu.show"));
        QCOMPARE(r.fixture.shown.size(), 1);
        QCOMPARE(r.tickedCount(), 0);
    }

    void confirmMovesAndUndoPutsBack()
    {
        Review r;
        QVERIFY(r.load());
        QTRY_COMPARE_WITH_TIMEOUT(r.ticks().size(), 3, 20000);

        // Return presses the move button: the question names the count and size.
        r.screen->root()->forceActiveFocus();
        // With all three ticked, Return acts like the move button and opens the question.
        r.screen->key(Qt::Key_Return);
        QTRY_VERIFY(r.confirming());
        QCOMPARE(ScreenHarness::textOf(r.screen->find("trashConfirmationTitle")),
            "Move 3 files (" + r.sizeOf({0, 1, 2}) + ") to the Trash?");
        QCOMPARE(ScreenHarness::textOf(r.screen->find("trashConfirmationMessage")),
            QString("You can put them back with Undo, or from the Trash in your file manager."));
        QCOMPARE(ScreenHarness::textOf(r.screen->find("trashConfirm")), QString("Move to Trash"));
        QCOMPARE(ScreenHarness::textOf(r.screen->find("trashCancel")), QString("Cancel"));
        QVERIFY(!r.screen->screenshot("confirmation").isEmpty());

        // Cancel moves nothing.
        r.screen->click(r.screen->find("trashCancel"));
        QTRY_VERIFY(!r.confirming());
        QVERIFY(!r.review()->confirming());
        // Background work settles before the files are checked, so a move started by mistake would
        // show.
        r.fixture.settle();
        for (const FileRecord& shot : r.shots)
            QVERIFY(TidyScreenFixture::exists(shot.path));

        // Escape is a cancel too.
        r.screen->click(r.moveButton());
        QTRY_VERIFY(r.confirming());
        r.screen->key(Qt::Key_Escape);
        QTRY_VERIFY(!r.confirming());
        QVERIFY(!r.review()->confirming());

        r.screen->click(r.moveButton());
        QTRY_VERIFY(r.confirming());
        r.screen->click(r.screen->find("trashConfirm"));
        QTRY_VERIFY(!r.confirming());
        // After Confirm the move must finish: each file gone from disk, in the Trash and no longer
        // in the store.
        QVERIFY(r.fixture.settle());
        r.screen->settle();
        for (const FileRecord& shot : r.shots) {
            QVERIFY(!TidyScreenFixture::exists(shot.path));
            QVERIFY(r.fixture.inTrash(shot.name));
            QVERIFY(!r.fixture.store->record(shot.path));
        }
        QTRY_COMPARE(r.ticks().size(), 0);
        QVERIFY(r.screen->find("nothingLeft")->isVisible());
        // Nothing left to tick or untick.
        QVERIFY(!r.screen->find("selectionButton")->isEnabled());
        QCOMPARE(r.fixture.model->property("toastMessage").toString(),
            "Moved 3 files (" + r.sizeOf({0, 1, 2}) + ") to the Trash");
        QVERIFY(r.fixture.model->property("toastCanUndo").toBool());
        // No beep, so no file was left out of the batch.
        QCOMPARE(r.fixture.environment.recorded->beeps, 0);
        QVERIFY(!r.screen->screenshot("moved").isEmpty());

        // Undo: every file back where it was, with the same bytes, and in the index again.
        r.fixture.model->undoToast();
        // Undo puts each file back where it was and back in the store; the checksums prove the
        // bytes are the same.
        QVERIFY(r.fixture.settle());
        for (const FileRecord& shot : r.shots) {
            QVERIFY(TidyScreenFixture::exists(shot.path));
            QCOMPARE(TidyScreenFixture::checksum(shot.path), r.sums[shot.path]);
            QVERIFY(!r.fixture.inTrash(shot.name));
            QVERIFY(r.fixture.store->record(shot.path));
        }
        QCOMPARE(r.fixture.model->property("toastMessage").toString(), QString("Put back 3 files"));
    }

    // A file that left the report while the question was up is not in the batch; the title
    // follows.
    // In the main window the list takes the keys as it opens from its Clean Up tile: Return and
    // the keypad's Enter press "Move Selected to Trash" with no click in the list first.
    void defaultButtonInTheMainWindow_data()
    {
        // Both columns are ints, and the modifiers are turned back into flags when the key is
        // sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void defaultButtonInTheMainWindow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Review r;
        // The window starts on home, so the review list is reached through the sidebar and the
        // tile instead of being loaded directly.
        r.fixture.model->setDestination(Destination::library().front()); // home
        r.fixture.settle();
        // A larger window than the review alone needs, for the whole main window with its sidebar.
        r.screen->window()->resize(1180, 820);
        QVERIFY(r.screen->load("ContentView"));
        QQuickItem* cleanUp = nullptr;
        // Picks the sidebar row titled Clean Up; if several had that title, the last would be
        // taken.
        for (QQuickItem* row : r.screen->shown("sidebarRow")) {
            if (row->property("title").toString() == "Clean Up")
                cleanUp = row;
        }
        QVERIFY(cleanUp);
        r.screen->click(cleanUp);
        // Each retry settles the fixture first, so the tile appears once the clean-up overview is
        // ready.
        QTRY_VERIFY_WITH_TIMEOUT(r.fixture.settle() && r.screen->find("tidyTile.screenshots")
                && r.screen->find("tidyTile.screenshots")->isVisible(),
            20000);
        r.screen->click(r.screen->find("tidyTile.screenshots"));
        // The comma expression settles the fixture and then counts the ticks on every retry.
        QTRY_COMPARE_WITH_TIMEOUT((r.fixture.settle(), r.ticks().size()), 3, 20000);

        // The key is sent with no click in the list beforehand, so the list must already hold the
        // keys when it opens.
        r.screen->key(key, Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY_WITH_TIMEOUT(r.confirming(), 10000);
        QVERIFY(r.review()->confirming());
    }

    void aFileThatLeftTheReportStays()
    {
        Review r;
        QVERIFY(r.load());
        QTRY_COMPARE_WITH_TIMEOUT(r.ticks().size(), 3, 20000);
        r.screen->click(r.moveButton());
        QTRY_VERIFY(r.confirming());

        // The second shot leaves the report while the question is up; the title must drop to two
        // files and their size.
        r.fixture.model->forgetPaths({r.shots[1].path});
        r.screen->settle();
        QCOMPARE(ScreenHarness::textOf(r.screen->find("trashConfirmationTitle")),
            "Move 2 files (" + r.sizeOf({0, 2}) + ") to the Trash?");
        r.screen->click(r.screen->find("trashConfirm"));
        QVERIFY(r.fixture.settle());
        QVERIFY(!TidyScreenFixture::exists(r.shots[0].path));
        // The forgotten file stays on disk and out of the Trash, while the other two move.
        QVERIFY(TidyScreenFixture::exists(r.shots[1].path));
        QVERIFY(!r.fixture.inTrash(r.shots[1].name));
        QVERIFY(!TidyScreenFixture::exists(r.shots[2].path));
        QCOMPARE(r.fixture.model->property("toastMessage").toString(),
            "Moved 2 files (" + r.sizeOf({0, 2}) + ") to the Trash");
    }

    // A file that vanished (or cannot be moved) before the move: reported by the beep and left
    // out of the batch; the others move and come back with Undo.
    void aVanishedFileIsNotMoved_data()
    {
        QTest::addColumn<bool>("unreadableFolder");
        QTest::newRow("deleted") << false;
        QTest::newRow("its folder locked") << true;
    }

    void aVanishedFileIsNotMoved()
    {
        QFETCH(bool, unreadableFolder);
        // Root is not stopped by permission bits, so a locked folder would not keep the file from
        // moving.
        if (unreadableFolder && geteuid() == 0)
            QSKIP("permissions do not hold for root");
        Review r;
        QVERIFY(r.load());
        QTRY_COMPARE_WITH_TIMEOUT(r.ticks().size(), 3, 20000);
        const std::string lockedFolder = r.fixture.home + "/Documents";
        // Read permission only, with no write or search, so the file under Documents cannot be
        // moved; the other case deletes that file outright.
        if (unreadableFolder)
            QFile::setPermissions(QString::fromStdString(lockedFolder), QFile::ReadOwner);
        else
            QVERIFY(QFile::remove(QString::fromStdString(r.shots[2].path)));
        r.screen->click(r.moveButton());
        QTRY_VERIFY(r.confirming());
        r.screen->click(r.screen->find("trashConfirm"));
        QVERIFY(r.fixture.settle());
        // Permissions are given back before the checks, so the file can be seen again and the
        // folder can be cleaned up.
        if (unreadableFolder)
            QFile::setPermissions(QString::fromStdString(lockedFolder),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // One beep for the file that could not be moved, whichever way it failed.
        QCOMPARE(r.fixture.environment.recorded->beeps, 1);
        QVERIFY(r.fixture.inTrash(r.shots[0].name) && r.fixture.inTrash(r.shots[1].name));
        QVERIFY(!r.fixture.inTrash(r.shots[2].name));
        // The file is still on disk when its folder was locked, and gone when it was deleted.
        QCOMPARE(TidyScreenFixture::exists(r.shots[2].path), unreadableFolder);
        QCOMPARE(r.fixture.model->property("toastMessage").toString(),
            "Moved 2 files (" + r.sizeOf({0, 1}) + ") to the Trash");
        r.fixture.model->undoToast();
        QVERIFY(r.fixture.settle());
        // Only the two files that moved are checked after Undo, against their checksums from
        // before.
        for (int i : {0, 1})
            QCOMPARE(TidyScreenFixture::checksum(r.shots[static_cast<std::size_t>(i)].path),
                r.sums[r.shots[static_cast<std::size_t>(i)].path]);
    }

    // While a move is on its way the button is disabled, and asking again opens nothing.
    void aSecondClickWhileMovingStartsNothing()
    {
        Review r;
        QVERIFY(r.load());
        QTRY_COMPARE_WITH_TIMEOUT(r.ticks().size(), 3, 20000);
        // Jobs are held, so the move stays queued and the screen can be checked while it is on its
        // way.
        r.fixture.environment.jobs->hold(true);
        const int jobs = r.fixture.environment.jobs->count();
        r.screen->click(r.moveButton());
        QTRY_VERIFY(r.confirming());
        r.screen->click(r.screen->find("trashConfirm"));
        QTRY_VERIFY(!r.confirming());
        // Confirming adds exactly one job.
        QCOMPARE(r.fixture.environment.jobs->count(), jobs + 1);
        QVERIFY(r.review()->moving());
        QVERIFY(!r.moveButton()->isEnabled());
        // The move shows how far it has come where it was started.
        QTRY_VERIFY(r.screen->find("trashMoveProgress")->isVisible());
        // The held job has not started, so the progress reads 0 of 3.
        QCOMPARE(r.screen->find("trashMoveText")->property("text").toString(),
            QString("Moving 0 of 3 files to the Trash…"));
        QVERIFY(!r.screen->screenshot("moving").isEmpty());

        // Three ways to ask again: clicking the disabled button, calling moveSelected directly,
        // and Return; none may open the question or add a job.
        r.screen->click(r.moveButton());
        QMetaObject::invokeMethod(r.review(), "moveSelected");
        r.screen->root()->forceActiveFocus();
        r.screen->key(Qt::Key_Return);
        r.screen->settle();
        QVERIFY(!r.confirming());
        QVERIFY(!r.review()->confirming());
        QCOMPARE(r.fixture.environment.jobs->count(), jobs + 1);

        // Letting the jobs go and running the held one lets the move finish; every file then
        // reaches the Trash with no beep.
        r.fixture.environment.jobs->hold(false);
        r.fixture.environment.jobs->runHeld(0);
        QVERIFY(r.fixture.settle());
        QVERIFY(!r.review()->moving());
        QTRY_VERIFY(!r.screen->find("trashMoveProgress")->isVisible());
        for (const FileRecord& shot : r.shots)
            QVERIFY(r.fixture.inTrash(shot.name));
        QCOMPARE(r.fixture.environment.recorded->beeps, 0);
    }
};

// Makes the test's main function, which creates the application object and runs every private slot
// above.
QTEST_MAIN(CleanupReviewViewTest)
#include "CleanupReviewViewTest.moc"
