#include "app/model/DuplicatesScreenModel.h"
#include "app/views/Theme.h"
#include "app/views/tests/ScreenHarness.h"
#include "app/views/tests/TidyScreenFixture.h"
#include "search/ByteSize.h"

#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

QString bytes(std::int64_t count)
{
    return QString::fromStdString(ByteSize::format(count));
}

// Two identical notes (the one outside Downloads suggested) and one look-alike pair of photos
// saved under one name (the older one suggested), the index ready.
struct Duplicates {
    TidyScreenFixture fixture;
    FileRecord original, copy, photo, resaved;
    std::unique_ptr<ScreenHarness> screen;

    // The model shows another screen, so the search starts when the screen comes on screen.
    Duplicates()
    {
        const QByteArray text(20'000, 'n');
        original = fixture.add("Documents/notes.txt", text);
        copy = fixture.add("Downloads/notes copy.txt", text);
        const double now = fixture.environment.scheduler->now();
        // Ten days apart, so only their shared name makes them look alike.
        photo = fixture.addPhoto("Pictures/beach.jpg",
            TidyScreenFixture::picture(QColor(40, 120, 200), 400, 300, "JPG"), now - 20 * 86400.0);
        resaved = fixture.addPhoto("Pictures/beach.png",
            TidyScreenFixture::picture(QColor(40, 120, 200), 400, 300, "PNG"), now - 10 * 86400.0);
        fixture.makeModel();
        fixture.finishScan();
        screen = std::make_unique<ScreenHarness>(QSize(760, 900));
    }

    bool load()
    {
        if (!screen->load("DuplicatesView"))
            return false;
        fixture.settle();
        return screen->settle();
    }

    DuplicatesScreenModel* duplicates()
    {
        return screen->find<DuplicatesScreenModel>("duplicatesScreenModel");
    }
    // The visible items of a name in a section; nothing when the section is missing.
    QList<QQuickItem*> inSection(const QString& kind, const QString& name)
    {
        QQuickItem* section = screen->find("section." + kind);
        return section ? screen->shown(name, section) : QList<QQuickItem*>();
    }
    QList<QQuickItem*> cards(const QString& kind) { return inSection(kind, "copyCard"); }
    QStringList badges(const QString& kind)
    {
        QStringList result;
        for (QQuickItem* card : cards(kind))
            result << ScreenHarness::textOf(card->findChild<QQuickItem*>("copyBadgeText"));
        return result;
    }
    QString header(const QString& kind)
    {
        return ScreenHarness::textOf(inSection(kind, "groupDetail").value(0));
    }
    QString button(const QString& kind)
    {
        return ScreenHarness::textOf(screen->find("moveSection." + kind));
    }
    QString summary() { return ScreenHarness::textOf(screen->find("duplicatesSummary")); }
    bool confirming()
    {
        return screen->find<QObject>("trashConfirmation")->property("visible").toBool();
    }
};

} // namespace

// The duplicates screen over a real index with a Trash of its own: progress while the first
// search runs, the sections with Keep and Trash badges, keep choices that every size follows,
// and moving a section's copies, never the kept one.
class DuplicatesViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { Theme::instance()->setAppearance(QStringLiteral("light")); }
    void cleanup() { init(); }

    void progressThenTheReport()
    {
        Duplicates d;
        d.fixture.environment.jobs->hold(true);
        QVERIFY(d.screen->load("DuplicatesView"));
        QVERIFY(d.fixture.model->tidy().duplicateProgress);
        QCOMPARE(d.summary(), QString("Comparing files…"));
        auto* progress = d.screen->find("searchProgress");
        QVERIFY(progress && progress->isVisible());
        QVERIFY(progress->findChild<QQuickItem*>("noticeProgress")->isVisible());
        QCOMPARE(
            progress->findChild<QQuickItem*>("noticeProgress")->property("to").toDouble(), 1.0);
        QVERIFY(!d.screen->screenshot("progress").isEmpty());

        d.fixture.environment.jobs->hold(false);
        d.fixture.environment.jobs->runHeld(0);
        QVERIFY(d.fixture.settle());
        d.screen->settle();
        QVERIFY(!progress->isVisible());
        QCOMPARE(
            d.summary(), "2 groups \u00B7 1 extra copy \u00B7 " + bytes(d.copy.size) + " to free");
        QVERIFY(d.screen->find("section.identical")->isVisible());
        QVERIFY(d.screen->find("section.lookAlike")->isVisible());
    }

    void badgesKeepChoicesAndTheSectionButtons()
    {
        Duplicates d;
        QVERIFY(d.load());
        QTRY_COMPARE_WITH_TIMEOUT(d.cards("identical").size(), 2, 20000);
        QCOMPARE(d.cards("lookAlike").size(), 2);
        // Which photo the finder suggests is its own business; name them after its choice.
        if (d.fixture.model->tidy().duplicates->lookAlikes.at(0).suggestedKeep != d.photo.path)
            std::swap(d.photo, d.resaved);

        // The suggested copies first, kept; the others marked for the Trash, dimmed.
        QCOMPARE(d.badges("identical"), (QStringList {"Keep", "Trash"}));
        QCOMPARE(d.badges("lookAlike"), (QStringList {"Keep", "Trash"}));
        auto* kept = d.cards("identical").at(0);
        auto* other = d.cards("identical").at(1);
        QCOMPARE(kept->property("file").toMap().value("name").toString(), QString("notes.txt"));
        QCOMPARE(kept->findChild<QQuickItem*>("copyPicture")->opacity(), 1.0);
        QCOMPARE(other->findChild<QQuickItem*>("copyPicture")->opacity(), 0.75);
        QCOMPARE(d.button("identical"), "Move Extra Copies to Trash (" + bytes(d.copy.size) + ")");
        QCOMPARE(
            d.button("lookAlike"), "Move Look-alikes to Trash (" + bytes(d.resaved.size) + ")");
        QCOMPARE(d.header("lookAlike"), "2 copies \u00B7 " + bytes(d.resaved.size) + " to free");
        const QString details = ScreenHarness::textOf(
            d.cards("lookAlike").at(0)->findChild<QQuickItem*>("copyDetails"));
        QVERIFY2(details.startsWith("400\u00D7300 \u00B7 "), qPrintable(details));
        QVERIFY(!d.screen->screenshot("light").isEmpty());
        Theme::instance()->setAppearance(QStringLiteral("dark"));
        QVERIFY(!d.screen->screenshot("dark").isEmpty());
        Theme::instance()->setAppearance(QStringLiteral("light"));

        // Another look-alike kept: its group's header and its button follow; the screen's
        // summary counts identical copies only.
        const QString summary = d.summary();
        d.screen->click(d.cards("lookAlike").at(1));
        QCOMPARE(d.badges("lookAlike"), (QStringList {"Trash", "Keep"}));
        QCOMPARE(d.button("lookAlike"), "Move Look-alikes to Trash (" + bytes(d.photo.size) + ")");
        QCOMPARE(d.header("lookAlike"), "2 copies \u00B7 " + bytes(d.photo.size) + " to free");
        QCOMPARE(d.summary(), summary);
        QCOMPARE(d.fixture.model->tidy().keep.size(), std::size_t(1));
        // The suggested copy again leaves no choice behind.
        d.screen->click(d.cards("lookAlike").at(0));
        QCOMPARE(d.badges("lookAlike"), (QStringList {"Keep", "Trash"}));
        QVERIFY(d.fixture.model->tidy().keep.empty());

        // Keeping the copy in Downloads: the original is what the section moves.
        d.screen->click(d.cards("identical").at(1));
        QCOMPARE(d.badges("identical"), (QStringList {"Trash", "Keep"}));
        QCOMPARE(
            d.button("identical"), "Move Extra Copies to Trash (" + bytes(d.original.size) + ")");
        d.screen->click(d.screen->find("moveSection.identical"));
        QTRY_VERIFY(d.confirming());
        QCOMPARE(ScreenHarness::textOf(d.screen->find("trashConfirmationTitle")),
            "Move 1 file (" + bytes(d.original.size) + ") to the Trash?");
        QVERIFY(!d.screen->screenshot("confirmation").isEmpty());
        const QByteArray sum = TidyScreenFixture::checksum(d.original.path);
        d.screen->click(d.screen->find("trashConfirm"));
        QTRY_VERIFY(!d.confirming());
        QVERIFY(d.fixture.settle());
        d.screen->settle();
        QVERIFY(!TidyScreenFixture::exists(d.original.path));
        QVERIFY(d.fixture.inTrash(d.original.name));
        QVERIFY(TidyScreenFixture::exists(d.copy.path));
        QVERIFY(
            TidyScreenFixture::exists(d.photo.path) && TidyScreenFixture::exists(d.resaved.path));
        QVERIFY(!d.fixture.store->record(d.original.path));
        // The group is gone; the look-alikes stay.
        QVERIFY(!d.screen->find("section.identical"));
        QCOMPARE(d.cards("lookAlike").size(), 2);
        QCOMPARE(d.summary(), "1 group \u00B7 0 extra copies \u00B7 Zero KB to free");
        QVERIFY(d.fixture.model->property("toastCanUndo").toBool());

        d.fixture.model->undoToast();
        QVERIFY(d.fixture.settle());
        QCOMPARE(TidyScreenFixture::checksum(d.original.path), sum);
        QVERIFY(d.fixture.store->record(d.original.path));
    }

    // A card's gestures: a double click opens the copy; the context menu keeps it, previews it
    // or shows it in the file manager. Each card reads name, folder and size, and Keep or Trash.
    void cardActions()
    {
        Duplicates d;
        QVERIFY(d.load());
        QTRY_COMPARE_WITH_TIMEOUT(d.cards("identical").size(), 2, 20000);
        auto* copyCard = d.cards("identical").at(1);
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(d.copy.path));
        const QVariantMap file = copyCard->property("file").toMap();
        QCOMPARE(file.value("accessibleLabel").toString(),
            "notes copy.txt, " + file.value("folder").toString() + ", " + bytes(d.copy.size));
        QCOMPARE(copyCard->property("badge").toString(), QString("Trash"));

        d.screen->doubleClick(copyCard);
        QCOMPARE(d.fixture.opened, QList<QUrl> {url});

        const auto menuItem = [&](const QString& name) -> QQuickItem* {
            d.screen->click(copyCard, Qt::RightButton);
            auto* menu = copyCard->findChild<QObject*>("copyMenu");
            if (!QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 10000))
                return nullptr;
            QQuickItem* item = nullptr;
            for (auto* each : copyCard->findChildren<QQuickItem*>(name))
                item = each;
            return item;
        };
        d.screen->click(menuItem("copyMenu.quickLook"));
        QCOMPARE(d.fixture.model->previewURL(), std::optional(d.copy.url()));
        d.screen->click(menuItem("copyMenu.show"));
        QCOMPARE(d.fixture.shown, QList<QList<QUrl>> {{url}});
        d.screen->click(menuItem("copyMenu.keep"));
        QCOMPARE(d.badges("identical"), (QStringList {"Trash", "Keep"}));
    }

    // A choice whose copy left the group falls back to the suggested copy: one Keep per group,
    // and the section never offers every copy.
    void aStaleChoiceKeepsTheSuggestedCopy()
    {
        Duplicates d;
        QVERIFY(d.load());
        QTRY_COMPARE_WITH_TIMEOUT(d.cards("identical").size(), 2, 20000);
        TidyState tidy = d.fixture.model->tidy();
        tidy.keep[tidy.duplicates->identical.front().id] = d.fixture.home + "/gone.txt";
        d.fixture.model->setTidy(tidy);
        d.screen->settle();
        QCOMPARE(d.badges("identical"), (QStringList {"Keep", "Trash"}));
        QCOMPARE(d.button("identical"), "Move Extra Copies to Trash (" + bytes(d.copy.size) + ")");
        d.screen->click(d.screen->find("moveSection.identical"));
        QTRY_VERIFY(d.confirming());
        d.screen->click(d.screen->find("trashConfirm"));
        QVERIFY(d.fixture.settle());
        QVERIFY(TidyScreenFixture::exists(d.original.path));
        QVERIFY(!TidyScreenFixture::exists(d.copy.path));
    }
};

QTEST_MAIN(DuplicatesViewTest)
#include "DuplicatesViewTest.moc"
