#include "app/model/tests/ViewValue.h"
#include "app/model/tidy/DuplicatesScreenModel.h"
#include "app/model/tidy/DuplicatesSummary.h"
#include "app/model/window/MainWindowModel.h"
#include "app/views/Theme.h"
#include "app/views/tests/ScreenHarness.h"
#include "app/views/tests/TidyScreenFixture.h"
#include "search/ByteSize.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

using namespace ambrel;
using namespace ambrel::test;

namespace {

QString bytes(std::int64_t count)
{
    return QString::fromStdString(ByteSize::format(count));
}

// The shown group rows of a section, top to bottom.
QList<QQuickItem*> rowsOf(ScreenHarness& screen, const QString& kind)
{
    QList<QQuickItem*> rows;
    for (QQuickItem* row : screen.shown("groupRow")) {
        if (row->property("sectionKind").toString() == kind)
            rows << row;
    }
    std::sort(
        rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    return rows;
}

// The shown items of a name in those rows, row after row, each row's from left to right.
QList<QQuickItem*> inRows(ScreenHarness& screen, const QString& kind, const QString& name)
{
    QList<QQuickItem*> found;
    for (QQuickItem* row : rowsOf(screen, kind)) {
        QList<QQuickItem*> items = screen.shown(name, row);
        std::sort(items.begin(), items.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).x() < b->mapToScene({0, 0}).x();
        });
        found << items;
    }
    return found;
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
    // The visible items of a name in the group rows of a section, row after row, each row's
    // from left to right; nothing when the section has no rows.
    QList<QQuickItem*> inSection(const QString& kind, const QString& name)
    {
        return inRows(*screen, kind, name);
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

// What happens to the groups while the list is dragged: a report found again that differs.
enum class ReportChange {
    none,
    goneAbove, // the first groups gone, the rest move up
    cameAbove, // new groups before the first ones
    reordered, // each section's groups in reverse order
    changed, // every group's files renamed and grown, ids kept
};

// `identical` groups of text files and `lookAlike` groups of a HEIC photo and its GIF in one
// folder. Rows of other heights: two to four copies, some sharing a folder (their names shown),
// some with a long date line; neighbouring groups differ in size. `change` makes the report
// found later.
DuplicateReport manyGroups(
    const TidyScreenFixture& fixture, int identical, int lookAlike, ReportChange change)
{
    const double now = fixture.environment.scheduler->now();
    const bool changed = change == ReportChange::changed;
    const auto file = [&](const std::string& relative, std::int64_t size, int g) {
        FileRecord record;
        record.path = fixture.home + "/" + relative;
        record.name = relative.substr(relative.rfind('/') + 1);
        record.size = size;
        record.modifiedAt = now - 86400.0 * (1 + g % 400);
        return record;
    };
    DuplicateReport report;
    for (int g = 0; g < identical; ++g) {
        DuplicateGroup group;
        group.id = QByteArray::number(g).toHex().leftJustified(64, '0').toStdString();
        const std::string name = (changed ? "renamed " : "file ") + std::to_string(g) + ".txt";
        std::vector<std::string> relatives {"Documents/" + name, "Downloads/" + name};
        if (g % 3 == 0)
            relatives.push_back("Documents/copy of " + name);
        if (g % 5 == 0)
            relatives.push_back(
                "Desktop/a folder with a long name " + std::to_string(g) + "/" + name);
        for (const std::string& relative : relatives) {
            FileRecord record = file(relative, 1'000 * (g % 97 + 1) + 1 + (changed ? 500 : 0), g);
            record.contentType = "public.plain-text";
            if (g % 7 == 0) {
                record.pixelWidth = 4032;
                record.pixelHeight = 3024;
            }
            group.files.push_back(record);
        }
        group.suggestedKeep = group.files.front().path;
        report.identical.push_back(std::move(group));
    }
    for (int g = 0; g < lookAlike; ++g) {
        DuplicateGroup group;
        group.kind = DuplicateGroup::Kind::lookAlike;
        group.id = "look" + std::to_string(g);
        const std::string stem = "Pictures/Camera " + std::to_string(g % 9) + "/"
            + (changed ? "photo " : "IMG_") + std::to_string(g);
        for (const auto& [extension, type, size] :
            {std::tuple("heic", "public.heic", 400'000 + 3'000 * g),
                std::tuple("gif", "com.compuserve.gif", 12'000 + 100 * g)}) {
            FileRecord record = file(stem + "." + extension, size + (changed ? 500 : 0), g);
            record.contentType = type;
            record.pixelWidth = 1200;
            record.pixelHeight = 900;
            group.files.push_back(record);
        }
        group.suggestedKeep = group.files.front().path;
        report.lookAlikes.push_back(std::move(group));
    }
    switch (change) {
    case ReportChange::goneAbove:
        report.identical.erase(report.identical.begin(), report.identical.begin() + 40);
        break;
    case ReportChange::cameAbove:
        for (int g = 0; g < 40; ++g) {
            DuplicateGroup group = report.identical.at(static_cast<std::size_t>(g));
            group.id = "new" + std::to_string(g);
            for (FileRecord& record : group.files) {
                record.name = "new " + record.name;
                record.path = fixture.home + "/Music/" + record.name;
            }
            group.suggestedKeep = group.files.front().path;
            report.identical.insert(report.identical.begin() + g, group);
        }
        break;
    case ReportChange::reordered:
        std::reverse(report.identical.begin(), report.identical.end());
        std::reverse(report.lookAlikes.begin(), report.lookAlikes.end());
        break;
    default:
        break;
    }
    return report;
}

// Every row on screen in `list` against the group its row names in the model's report: rows lie
// apart, and each card in a row's strip lies in it, apart from the other cards, and shows a copy
// of that group: the name shown and the details of that very copy. Empty when all hold.
QString rowsShowTheirGroups(
    ScreenHarness& screen, QQuickItem* list, const TidyState& tidy, const QString& where)
{
    std::map<QString, const DuplicateGroup*> byId;
    for (const auto* groups : {&tidy.duplicates->identical, &tidy.duplicates->lookAlikes}) {
        for (const DuplicateGroup& group : *groups)
            byId[QString::fromStdString(group.id)] = &group;
    }
    const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    QList<QQuickItem*> rows;
    for (QQuickItem* row : screen.shown("groupRow")) {
        if (row->mapRectToScene(row->boundingRect()).intersects(view))
            rows << row;
    }
    if (rows.isEmpty())
        return "no row shown " + where;
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QQuickItem* row = rows[i];
        const QString id = row->property("groupId").toString();
        const DuplicateGroup* group = byId.count(id) ? byId[id] : nullptr;
        if (!group)
            return QString("a row of no group (%1) %2").arg(id.left(8), where);
        const QString label = QString("row %1 (%2)").arg(id.left(8)).arg(i);
        const QRectF rowRect = row->mapRectToScene(row->boundingRect());
        if (i + 1 < rows.size()) {
            const QRectF next = rows[i + 1]->mapRectToScene(rows[i + 1]->boundingRect());
            if (next.top() < rowRect.bottom() - 0.5)
                return QString("%1 overlaps the next one %2").arg(label, where);
        }
        if (ScreenHarness::textOf(screen.shown("groupName", row).value(0))
            != QString::fromStdString(group->files.front().name))
            return QString("%1 is named %2 %3")
                .arg(label, ScreenHarness::textOf(screen.shown("groupName", row).value(0)), where);
        QQuickItem* stripItem = screen.shown("copyStrip", row).value(0);
        if (!stripItem)
            return QString("%1 shows no cards %2").arg(label, where);
        const QRectF strip = stripItem->mapRectToScene(stripItem->boundingRect());
        const std::vector<QString> namesShown = copyNamesShown(*group);
        QList<QRectF> placed;
        for (QQuickItem* card : screen.shown("copyCard", row)) {
            const QRectF cardRect = card->mapRectToScene(card->boundingRect());
            if (!cardRect.intersects(strip))
                continue;
            if (!rowRect.contains(cardRect))
                return QString("a card of %1 lies outside it %2").arg(label, where);
            for (const QRectF& other : placed) {
                if (other.intersects(cardRect.adjusted(0.5, 0.5, -0.5, -0.5)))
                    return QString("two cards of %1 lie over each other %2").arg(label, where);
            }
            placed << cardRect;
            const QString path = card->property("file").value<DuplicateCopy>().path;
            const auto copy = std::find_if(group->files.begin(), group->files.end(),
                [&](const FileRecord& file) { return QString::fromStdString(file.path) == path; });
            if (copy == group->files.end())
                return QString("%1 shows a card of %2 %3").arg(label, path, where);
            const QString name = ScreenHarness::textOf(card->findChild<QQuickItem*>("copyName"));
            const QString details
                = ScreenHarness::textOf(card->findChild<QQuickItem*>("copyDetails"));
            const QString nameShown
                = namesShown.at(static_cast<std::size_t>(copy - group->files.begin()));
            if (name != nameShown || details != copyDetailsText(*copy))
                return QString("%1 shows %2 / %3 for %4 %5")
                    .arg(label, name, details, QString::fromStdString(copy->name), where);
        }
        if (placed.isEmpty())
            return QString("%1 shows no card %2").arg(label, where);
    }
    return QString();
}

// Presses the bar's handle and drags it in `steps` from its top to past the bottom of the bar,
// where the handle stops at the end; `nearTheEnd` runs before the last step, the button still
// pressed.
void dragToTheEnd(
    ScreenHarness& screen, QQuickItem* bar, int steps, const std::function<void()>& nearTheEnd)
{
    const QPointF top = bar->mapToScene({bar->width() / 2, 4});
    const QPointF bottom = bar->mapToScene({bar->width() / 2, bar->height() + 40});
    screen.allowWarning(QRegularExpression("Mouse event at .* occurs outside target window"));
    QTest::mousePress(screen.window(), Qt::LeftButton, {}, top.toPoint());
    for (int step = 1; step <= steps; ++step) {
        const QPointF at = top + (bottom - top) * step / steps;
        QTest::mouseMove(screen.window(), at.toPoint());
        QTest::qWait(5);
        if (step == steps - 1 && nearTheEnd)
            nearTheEnd();
    }
    QTest::mouseRelease(screen.window(), Qt::LeftButton, {}, bottom.toPoint());
}

// Forty groups of two to eight copies, thirty of identical files and ten of look-alike photos, on
// a screen below another control of the window (a field with the keys) and with its shortcut for
// the preview, for the keyboard. The groups come once the screen shows, as a search's report
// does.
struct KeyedGroups {
    TidyScreenFixture fixture;
    std::unique_ptr<ScreenHarness> screen;
    QQuickItem* list = nullptr;

    KeyedGroups()
    {
        fixture.makeModel();
        fixture.finishScan();
        // No report yet, and none to look for: coming on screen starts no search.
        TidyState tidy = fixture.model->tidy();
        tidy.duplicatesAreStale = false;
        tidy.duplicatesDate = fixture.environment.scheduler->now();
        fixture.model->setTidy(tidy);
        screen = std::make_unique<ScreenHarness>(QSize(760, 760));
    }

    bool load()
    {
        if (!screen->loadQml(R"(
            import QtQuick
            import QtQuick.Controls
            import Ambrel
            Item {
                TextField { objectName: "otherControl"; x: 8; y: 8; width: 300; focus: true }
                DuplicatesView { y: 60; width: parent.width; height: parent.height - 60 }
                // The main window's preview key.
                Shortcut { sequence: "Space"; onActivated: AppModel.togglePreview() }
            }
        )"))
            return false;
        list = screen->find("duplicateGroups");
        TidyState tidy = fixture.model->tidy();
        tidy.duplicates = manyGroups(fixture, 30, 10, ReportChange::none);
        // The first group's eight copies run past the width of its strip.
        DuplicateGroup& first = tidy.duplicates->identical.front();
        for (int extra = 0; first.files.size() < 8; ++extra) {
            FileRecord copy = first.files.back();
            copy.path = fixture.home + "/Music/copy " + std::to_string(extra) + " of " + copy.name;
            first.files.push_back(copy);
        }
        fixture.model->setTidy(tidy);
        return list && QTest::qWaitFor([&] { return !screen->shown("groupRow").isEmpty(); }, 20000)
            && screen->settle();
    }

    const DuplicateGroup& group(int row) const
    {
        const DuplicateReport& report = *fixture.model->tidy().duplicates;
        const auto at = static_cast<std::size_t>(row);
        return at < report.identical.size() ? report.identical[at]
                                            : report.lookAlikes.at(at - report.identical.size());
    }
    // The row of the group with this id in the report; -1 for none.
    int rowOf(const QString& id) const
    {
        for (int row = 0; row < groups(); ++row) {
            if (QString::fromStdString(group(row).id) == id)
                return row;
        }
        return -1;
    }
    // The row made for the group at `index`; null while none is.
    QQuickItem* rowItem(int index)
    {
        for (QQuickItem* each : screen->shown("groupRow")) {
            if (rowOf(each->property("groupId").toString()) == index)
                return each;
        }
        return nullptr;
    }
    int groups() const
    {
        const DuplicateReport& report = *fixture.model->tidy().duplicates;
        return static_cast<int>(report.identical.size() + report.lookAlikes.size());
    }

    // Where the focus ring is drawn: "<row>/<copy>", the row of the card's group in the report
    // and the place of its copy among the group's files; "none", or what is wrong: more than one
    // ring, or a group not wholly in the list's view.
    QString ringed()
    {
        const QList<QQuickItem*> rings = screen->shown("copyFocusRing");
        if (rings.isEmpty())
            return "none";
        if (rings.size() > 1)
            return QString("%1 rings").arg(rings.size());
        QQuickItem* card = rings.front()->parentItem();
        QQuickItem* row = card;
        while (row && row->objectName() != "groupRow")
            row = row->parentItem();
        if (!row)
            return "a ring outside the groups";
        const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        const QRectF rowRect = row->mapRectToScene(row->boundingRect());
        const int index = rowOf(row->property("groupId").toString());
        if (index < 0)
            return "a row of no group";
        if (!view.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rowRect))
            return QString("group %1 partly out of view").arg(index);
        const QRectF strip
            = screen->shown("copyStrip", row)
                  .value(0)
                  ->mapRectToScene(screen->shown("copyStrip", row).value(0)->boundingRect());
        if (!strip.adjusted(-0.5, -0.5, 0.5, 0.5)
                 .contains(rings.front()->mapRectToScene(rings.front()->boundingRect())))
            return "a ring cut by its strip";
        const DuplicateGroup& shown = group(index);
        const QString path = card->property("file").value<DuplicateCopy>().path;
        for (std::size_t copy = 0; copy < shown.files.size(); ++copy) {
            if (QString::fromStdString(shown.files[copy].path) == path)
                return QString("%1/%2").arg(index).arg(copy);
        }
        return "a card of no copy of its group";
    }

    // Tab from the other control, the one before the list; whether the list then has the keys.
    bool tabIn()
    {
        screen->find("otherControl")->forceActiveFocus();
        screen->key(Qt::Key_Tab);
        return hasKeys();
    }
    // The list has the keys: it or its current row (which takes no key), not a button in it.
    bool hasKeys() const
    {
        QQuickItem* focused = screen->window()->activeFocusItem();
        return focused
            && (focused == list || focused == list->property("currentItem").value<QQuickItem*>());
    }

    // The groups a page of the list holds.
    int page()
    {
        const double rowHeight = screen->shown("groupRow").value(0)->height();
        return int((list->height() + 12) / (rowHeight + 12));
    }
};

} // namespace

Q_DECLARE_METATYPE(ReportChange)

// The duplicates screen over a real index with a Trash of its own: progress while the first
// search runs, the sections with Keep and Trash badges, keep choices that every size follows,
// and moving a section's copies, never the kept one.
class DuplicatesViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { resetLook(); }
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
        auto* bar = progress->findChild<QQuickItem*>("noticeProgress");
        QVERIFY(bar->isVisible());
        // Nothing counted yet while the candidates are read: the bar moves without a value
        // rather than standing empty.
        QVERIFY(bar->property("indeterminate").toBool());
        // No group to choose in yet: no word on keeping another copy.
        QVERIFY(!d.screen->find("keepHint")->isVisible());
        QVERIFY(!d.screen->screenshot("progress-start").isEmpty());
        // Part of the bytes compared: the bar shows how far.
        d.fixture.model->setDuplicateProgress({3'000'000'000, 8'000'000'000});
        QTRY_VERIFY(!bar->property("indeterminate").toBool());
        QCOMPARE(bar->property("position").toDouble(), 0.375);
        QVERIFY(!d.screen->screenshot("progress").isEmpty());
        // Every counted byte compared while the search goes on (the look-alike photos are
        // grouped uncounted): the bar moves without a value rather than standing full.
        d.fixture.model->setDuplicateProgress({8'000'000'000, 8'000'000'000});
        QTRY_VERIFY(bar->property("indeterminate").toBool());
        QVERIFY(!d.screen->screenshot("progress-busy").isEmpty());

        d.fixture.environment.jobs->hold(false);
        d.fixture.environment.jobs->runHeld(0);
        QVERIFY(d.fixture.settle());
        d.screen->settle();
        QVERIFY(!progress->isVisible());
        QCOMPARE(d.summary().section(" \u00B7 ", 0, 3),
            "1 group \u00B7 1 extra copy \u00B7 " + bytes(d.copy.size)
                + " to free \u00B7 1 look-alike group");
        QVERIFY(d.screen->find("section.identical")->isVisible());
        QVERIFY(d.screen->find("section.lookAlike")->isVisible());
        QVERIFY(d.screen->find("keepHint")->isVisible());
    }

    // A home of files of one kind each: the notice, and no word on keeping another copy.
    void noDuplicates()
    {
        TidyScreenFixture fixture;
        fixture.add("Documents/notes.txt", QByteArray(2'000, 'n'));
        fixture.add("Documents/other.txt", QByteArray(3'000, 'o'));
        fixture.makeModel();
        fixture.finishScan();
        ScreenHarness screen(QSize(760, 600));
        QVERIFY(screen.load("DuplicatesView"));
        fixture.settle();
        QVERIFY(screen.settle());
        QTRY_VERIFY(screen.find("noDuplicates")->isVisible());
        QCOMPARE(
            ScreenHarness::textOf(screen.find("duplicatesSummary")), QString("Nothing to remove"));
        QVERIFY(!screen.find("keepHint")->isVisible());
        QVERIFY(!screen.screenshot("no-duplicates").isEmpty());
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
        QCOMPARE(viewValue(kept->property("file"), "name").toString(), QString("notes.txt"));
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

        // The screen's summary names both lists it shows.
        const QString identicalPart
            = "1 group \u00B7 1 extra copy \u00B7 " + bytes(d.copy.size) + " to free";
        QCOMPARE(d.summary(),
            identicalPart + " \u00B7 1 look-alike group \u00B7 " + bytes(d.resaved.size));
        // Another look-alike kept: its group's header, its button and the summary's look-alike
        // part follow.
        d.screen->click(d.cards("lookAlike").at(1));
        QCOMPARE(d.badges("lookAlike"), (QStringList {"Trash", "Keep"}));
        QCOMPARE(d.button("lookAlike"), "Move Look-alikes to Trash (" + bytes(d.photo.size) + ")");
        QCOMPARE(d.header("lookAlike"), "2 copies \u00B7 " + bytes(d.photo.size) + " to free");
        QCOMPARE(d.summary(),
            identicalPart + " \u00B7 1 look-alike group \u00B7 " + bytes(d.photo.size));
        QCOMPARE(d.fixture.model->tidy().keep.size(), std::size_t(1));
        // The suggested copy again leaves no choice behind.
        d.screen->click(d.cards("lookAlike").at(0));
        QCOMPARE(d.badges("lookAlike"), (QStringList {"Keep", "Trash"}));
        QVERIFY(d.fixture.model->tidy().keep.empty());

        // Below the identical files, the look-alikes' section keeps its distance from them.
        QCOMPARE(d.screen->find("section.lookAlike")->property("above").toReal(), 12.0);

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
        // The summary's extra copies and the sidebar's badge tell one count, before, during and
        // after the move.
        MainWindowModel window(*d.fixture.model);
        const auto oneCount = [&] {
            QString badge;
            for (const SidebarSection& section : window.sidebar()) {
                for (const SidebarRow& row : section.rows) {
                    if (row.destination == Destination::tidy().back())
                        badge = row.badge;
                }
            }
            // The identical part's extra copies; none without that part.
            const QRegularExpression extra("([\\d,]+) extra cop");
            const QRegularExpressionMatch match = extra.match(d.summary());
            const QString copies = match.hasMatch() ? match.captured(1) : QString("0");
            return copies == (badge.isEmpty() ? QString("0") : badge)
                ? QString()
                : d.summary() + " against the badge " + badge;
        };
        QCOMPARE(oneCount(), QString());
        d.fixture.environment.jobs->hold(true);
        d.screen->click(d.screen->find("trashConfirm"));
        QTRY_VERIFY(!d.confirming());
        d.screen->settle();
        QCOMPARE(oneCount(), QString());
        d.fixture.environment.jobs->hold(false);
        for (int held = 0; held < d.fixture.environment.jobs->heldCount(); ++held)
            d.fixture.environment.jobs->runHeld(held);
        QVERIFY(d.fixture.settle());
        d.screen->settle();
        QCOMPARE(oneCount(), QString());
        d.screen->settle();
        QVERIFY(!TidyScreenFixture::exists(d.original.path));
        QVERIFY(d.fixture.inTrash(d.original.name));
        QVERIFY(TidyScreenFixture::exists(d.copy.path));
        QVERIFY(
            TidyScreenFixture::exists(d.photo.path) && TidyScreenFixture::exists(d.resaved.path));
        QVERIFY(!d.fixture.store->record(d.original.path));
        // The group is gone; the look-alikes stay, their section at the top.
        QVERIFY(d.screen->shown("section.identical").isEmpty());
        QTRY_COMPARE(d.screen->find("section.lookAlike")->property("above").toReal(), 0.0);
        QVERIFY(rowsOf(*d.screen, "identical").isEmpty());
        QCOMPARE(d.cards("lookAlike").size(), 2);
        // The summary tells the look-alike group that is left, and nothing of identical files.
        QCOMPARE(d.summary(), "1 look-alike group \u00B7 " + bytes(d.resaved.size));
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
        const QVariant file = copyCard->property("file");
        QCOMPARE(viewValue(file, "accessibleLabel").toString(),
            "notes copy.txt, " + viewValue(file, "folder").toString() + ", " + bytes(d.copy.size));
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

    // The copies of a group draw their pictures alike: a screenshot saved again under another
    // name is the same picture, shown whole on every card, not cropped to the frame on some;
    // copies of a photo all fill their frames.
    void aGroupsCardsDrawTheirPicturesAlike()
    {
        TidyScreenFixture fixture;
        const double now = fixture.environment.scheduler->now();
        const QByteArray shot = TidyScreenFixture::picture(QColor(230, 230, 235), 234, 506, "PNG");
        fixture.addPhoto("Desktop/Screenshot 2026-12-14 at 09.00.00.png", shot, now - 86400.0);
        fixture.addPhoto("Pictures/IMG_0042.png", shot, now - 2 * 86400.0);
        const QByteArray photo = TidyScreenFixture::picture(QColor(40, 120, 200), 400, 300, "JPG");
        fixture.addPhoto("Pictures/beach.jpg", photo, now - 3 * 86400.0);
        fixture.addPhoto("Downloads/beach copy.jpg", photo, now - 86400.0);
        fixture.makeModel();
        fixture.finishScan();
        ScreenHarness screen(QSize(760, 900));
        QVERIFY(screen.load("DuplicatesView"));
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(screen, "identical").size(), 2, 20000);
        QVERIFY(screen.settle());

        std::map<QString, QList<bool>> fills;
        for (QQuickItem* row : rowsOf(screen, "identical")) {
            const QString name = row->property("name").toString();
            for (QQuickItem* picture : screen.shown("thumbnailImage", row))
                fills[name.startsWith("beach") ? "photo" : "screenshot"]
                    << picture->property("fill").toBool();
        }
        QCOMPARE(fills["screenshot"], (QList<bool> {false, false}));
        QCOMPARE(fills["photo"], (QList<bool> {true, true}));
        QVERIFY(!screen.screenshot("pictures-alike").isEmpty());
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

    // Two thousand groups of three copies: the screen makes the rows and cards of a window's
    // worth of them, shows the last one when scrolled to the end, and its sums and its section's
    // move still cover every group. Two copies of a group in one folder show their names.
    void manyGroupsMakeOnlyTheRowsInView()
    {
        TidyScreenFixture fixture;
        fixture.makeModel();
        fixture.finishScan();
        constexpr int groups = 2000;
        TidyState tidy = fixture.model->tidy();
        tidy.duplicates = DuplicateReport {};
        std::int64_t extraBytes = 0;
        for (int g = 0; g < groups; ++g) {
            DuplicateGroup group;
            group.id = QByteArray::number(g).toHex().leftJustified(64, '0').toStdString();
            for (const std::string& relative : {"Documents/g" + std::to_string(g) + ".txt",
                     "Documents/g" + std::to_string(g) + " copy.txt",
                     "Downloads/g" + std::to_string(g) + ".txt"}) {
                FileRecord file;
                file.path = fixture.home + "/" + relative;
                file.name = relative.substr(relative.find('/') + 1);
                file.size = 10'000 + g;
                file.modifiedAt = fixture.environment.scheduler->now() - 86400.0;
                file.contentType = "public.plain-text";
                group.files.push_back(file);
            }
            group.suggestedKeep = group.files.front().path;
            extraBytes += 2 * (10'000 + g);
            tidy.duplicates->identical.push_back(std::move(group));
        }
        // A report that has just landed: coming on screen starts no search.
        tidy.duplicatesAreStale = false;
        tidy.duplicatesDate = fixture.environment.scheduler->now();
        fixture.model->setTidy(tidy);
        const QString lastId = QString::fromStdString(tidy.duplicates->identical.back().id);

        ScreenHarness screen(QSize(760, 900));
        QVERIFY(screen.load("DuplicatesView"));
        QVERIFY(!fixture.model->tidy().duplicateProgress);
        QCOMPARE(ScreenHarness::textOf(screen.find("duplicatesSummary")),
            "2,000 groups \u00B7 4,000 extra copies \u00B7 " + bytes(extraBytes) + " to free");
        QCOMPARE(ScreenHarness::textOf(screen.find("moveSection.identical")),
            "Move Extra Copies to Trash (" + bytes(extraBytes) + ")");
        const auto made = [&](const QString& name) {
            return screen.find("duplicateGroups")->findChildren<QQuickItem*>(name).size();
        };
        QVERIFY(!rowsOf(screen, "identical").isEmpty());
        QVERIFY2(made("groupRow") < 20, qPrintable(QString::number(made("groupRow"))));
        QVERIFY2(made("copyCard") < 60, qPrintable(QString::number(made("copyCard"))));
        QCOMPARE(ScreenHarness::textOf(inRows(screen, "identical", "copyName").value(0)),
            QString("g0.txt"));
        QCOMPARE(
            inRows(screen, "identical", "copyName").size(), 2 * rowsOf(screen, "identical").size());
        QVERIFY(!screen.screenshot("many-groups").isEmpty());

        QMetaObject::invokeMethod(screen.find("duplicateGroups"), "positionViewAtEnd");
        QVERIFY(screen.settle());
        QTRY_VERIFY_WITH_TIMEOUT(!rowsOf(screen, "identical").isEmpty()
                && rowsOf(screen, "identical").last()->property("groupId").toString() == lastId,
            10000);
        QVERIFY2(made("groupRow") < 20, qPrintable(QString::number(made("groupRow"))));
        QVERIFY(!screen.screenshot("many-groups-end").isEmpty());

        // Keeping the last group's copy in Downloads: its badges follow, the sums stay exact.
        QQuickItem* lastRow = rowsOf(screen, "identical").last();
        QList<QQuickItem*> lastCards = screen.shown("copyCard", lastRow);
        std::sort(lastCards.begin(), lastCards.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).x() < b->mapToScene({0, 0}).x();
        });
        QCOMPARE(lastCards.size(), 3);
        screen.click(lastCards.at(2));
        QCOMPARE(fixture.model->tidy().keep.size(), std::size_t(1));
        QCOMPARE(lastCards.at(2)->property("badge").toString(), QString("Keep"));
        QCOMPARE(lastCards.at(0)->property("badge").toString(), QString("Trash"));
        QCOMPARE(ScreenHarness::textOf(screen.find("moveSection.identical")),
            "Move Extra Copies to Trash (" + bytes(extraBytes) + ")");

        // Back at the top, the section's move offers the extra copies of every group, shown or
        // not, and keeps the copy chosen in the last one.
        QMetaObject::invokeMethod(screen.find("duplicateGroups"), "positionViewAtBeginning");
        QVERIFY(screen.settle());
        QTRY_COMPARE(screen.shown("moveSection.identical").size(), 1);
        screen.click(screen.shown("moveSection.identical").first());
        QTRY_VERIFY(screen.find<QObject>("trashConfirmation")->property("visible").toBool());
        QCOMPARE(ScreenHarness::textOf(screen.find("trashConfirmationTitle")),
            "Move 4,000 files (" + bytes(extraBytes) + ") to the Trash?");
        auto* duplicates = screen.find<DuplicatesScreenModel>("duplicatesScreenModel");
        const std::vector<FileRecord> offered = duplicates->confirmationFiles();
        QCOMPARE(offered.size(), std::size_t(2 * groups));
        QVERIFY(std::none_of(offered.begin(), offered.end(), [&](const FileRecord& file) {
            return file.path == tidy.duplicates->identical.back().files.at(2).path;
        }));
        duplicates->cancel();
    }

    // Dragged by its scroll bar from the top to the bottom, the list makes and places rows and
    // cards for the groups it reaches, identical files and then look-alike photos: every row
    // shown lies apart from the others, and each card in it shows a copy of that row's group, its
    // name and its size. So too when the groups are found again while the bar, dragged, nears the
    // end: rows on screen then show other groups or other files.
    void aDraggedListShowsEachRowsOwnGroup_data()
    {
        QTest::addColumn<ReportChange>("change");
        // Whether the report found later notes how its groups stand to the one shown.
        QTest::addColumn<bool>("noted");
        // The moves of the drag: a quick drag jumps to the end in three.
        QTest::addColumn<int>("steps");
        QTest::newRow("groups stay") << ReportChange::none << true << 24;
        QTest::newRow("groups gone above") << ReportChange::goneAbove << true << 24;
        QTest::newRow("groups come above") << ReportChange::cameAbove << true << 24;
        QTest::newRow("groups reordered") << ReportChange::reordered << true << 24;
        QTest::newRow("groups reordered, found anew") << ReportChange::reordered << false << 24;
        QTest::newRow("files changed") << ReportChange::changed << true << 24;
        QTest::newRow("files changed, found anew") << ReportChange::changed << false << 24;
        QTest::newRow("quick drag, groups stay") << ReportChange::none << true << 3;
        QTest::newRow("quick drag, groups gone above") << ReportChange::goneAbove << true << 3;
        QTest::newRow("quick drag, files changed") << ReportChange::changed << true << 3;
    }
    void aDraggedListShowsEachRowsOwnGroup()
    {
        QFETCH(ReportChange, change);
        QFETCH(bool, noted);
        QFETCH(int, steps);
        TidyScreenFixture fixture;
        fixture.makeModel();
        fixture.finishScan();
        constexpr int identical = 1800;
        constexpr int lookAlike = 200;
        TidyState tidy = fixture.model->tidy();
        tidy.duplicates = manyGroups(fixture, identical, lookAlike, ReportChange::none);
        tidy.duplicatesAreStale = false;
        tidy.duplicatesDate = fixture.environment.scheduler->now();
        fixture.model->setTidy(tidy);

        ScreenHarness screen(QSize(760, 700));
        // Made a slice at a time, as the window makes the first screen it shows.
        QVERIFY(screen.loadQml(R"(
            import QtQuick
            import Ambrel
            Item {
                Loader {
                    anchors.fill: parent
                    asynchronous: true
                    sourceComponent: Component { DuplicatesView {} }
                }
            }
        )"));
        QTRY_VERIFY_WITH_TIMEOUT(screen.find("duplicateGroups"), 20000);
        QVERIFY(screen.settle());
        auto* list = screen.find("duplicateGroups");
        auto* bar = screen.find("groupsScrollBar");
        QVERIFY(list && bar);
        QCOMPARE(rowsShowTheirGroups(screen, list, fixture.model->tidy(), "at the top"), QString());

        dragToTheEnd(screen, bar, steps, [&] {
            if (change == ReportChange::none)
                return;
            TidyState next = fixture.model->tidy();
            SharedDuplicateReport report = manyGroups(fixture, identical, lookAlike, change);
            if (noted)
                report.noteChangeFrom(next.duplicates);
            next.duplicates = report;
            fixture.model->setTidy(next);
        });
        QVERIFY(screen.settle());
        QTRY_VERIFY_WITH_TIMEOUT(list->property("atYEnd").toBool(), 20000);
        QVERIFY(screen.settle());
        QVERIFY(!screen.screenshot("dragged-to-the-end").isEmpty());
        const TidyState& shown = fixture.model->tidy();
        QCOMPARE(rowsShowTheirGroups(screen, list, shown, "at the end"), QString());
        const QString lastId = QString::fromStdString(shown.duplicates->lookAlikes.back().id);
        const QList<QQuickItem*> rows = screen.shown("groupRow");
        QVERIFY(std::any_of(rows.begin(), rows.end(),
            [&](QQuickItem* row) { return row->property("groupId").toString() == lastId; }));
    }

    // Tab from another control of the window gives the group list the keys, the ring on the kept
    // copy of the first group wholly in view; Tab goes on to the section's button, the ring gone,
    // and Shift+Tab comes back to the same copy.
    void tabReachesTheGroupList()
    {
        KeyedGroups k;
        QVERIFY(k.load());
        QCOMPARE(k.ringed(), QString("none"));
        QVERIFY(k.tabIn());
        QCOMPARE(k.ringed(), QString("0/0"));

        k.screen->key(Qt::Key_Tab);
        QVERIFY(!k.hasKeys());
        QVERIFY(k.screen->find("moveSection.identical")->hasActiveFocus());
        QCOMPARE(k.ringed(), QString("none"));
        k.screen->key(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(k.hasKeys());
        QCOMPARE(k.ringed(), QString("0/0"));

        // Left for the button and then for another control, and scrolled away from that group,
        // the list takes the keys again on the first group in view.
        k.screen->key(Qt::Key_Tab);
        QVERIFY(k.screen->find("moveSection.identical")->hasActiveFocus());
        QMetaObject::invokeMethod(
            k.list, "positionViewAtIndex", Q_ARG(int, 20), Q_ARG(int, 0 /* ListView.Beginning */));
        QVERIFY(k.screen->settle());
        QVERIFY(k.tabIn());
        QCOMPARE(k.ringed(), QString("20/0"));
    }

    // The list's keys move the focus between the groups and along a group's copies, the list
    // scrolling to keep the group the keyboard is on wholly in view: the ring is drawn on that
    // copy's card. A key that moves to another group lands on its kept copy.
    void keysMoveTheFocus_data()
    {
        QTest::addColumn<QList<int>>("keys");
        // The group expected: from the first or the last group ("end"), some pages and rows on.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("copy");
        const int up = Qt::Key_Up;
        const int down = Qt::Key_Down;
        const int left = Qt::Key_Left;
        const int right = Qt::Key_Right;
        const int pageUp = Qt::Key_PageUp;
        const int pageDown = Qt::Key_PageDown;
        const int home = Qt::Key_Home;
        const int end = Qt::Key_End;
        QTest::newRow("down") << QList<int> {down} << "top" << 0 << 1 << 0;
        QTest::newRow("down twice") << QList<int> {down, down} << "top" << 0 << 2 << 0;
        QTest::newRow("down and up") << QList<int> {down, up} << "top" << 0 << 0 << 0;
        QTest::newRow("up at the first group") << QList<int> {up} << "top" << 0 << 0 << 0;
        QTest::newRow("right") << QList<int> {right} << "top" << 0 << 0 << 1;
        QTest::newRow("right to the last copy, past the strip's width")
            << QList<int>(9, right) << "top" << 0 << 0 << 7;
        QTest::newRow("back to the first copy")
            << QList<int>(9, right) + QList<int>(9, left) << "top" << 0 << 0 << 0;
        QTest::newRow("right and left") << QList<int> {right, left} << "top" << 0 << 0 << 0;
        QTest::newRow("right and down: the next group's kept copy")
            << QList<int> {right, down} << "top" << 0 << 1 << 0;
        QTest::newRow("into the look-alikes") << QList<int>(30, down) << "top" << 0 << 30 << 0;
        QTest::newRow("page down") << QList<int> {pageDown} << "top" << 1 << 0 << 0;
        QTest::newRow("page down twice") << QList<int> {pageDown, pageDown} << "top" << 2 << 0 << 0;
        QTest::newRow("page down and up") << QList<int> {pageDown, pageUp} << "top" << 0 << 0 << 0;
        QTest::newRow("page down past the end") << QList<int>(20, pageDown) << "end" << 0 << 0 << 0;
        QTest::newRow("end") << QList<int> {end} << "end" << 0 << 0 << 0;
        QTest::newRow("end and up") << QList<int> {end, up} << "end" << 0 << -1 << 0;
        QTest::newRow("end and page up") << QList<int> {end, pageUp} << "end" << -1 << 0 << 0;
        QTest::newRow("end and right") << QList<int> {end, right} << "end" << 0 << 0 << 1;
        QTest::newRow("end and home") << QList<int> {end, home} << "top" << 0 << 0 << 0;
    }
    void keysMoveTheFocus()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, from);
        QFETCH(int, pages);
        QFETCH(int, rows);
        QFETCH(int, copy);
        KeyedGroups k;
        QVERIFY(k.load());
        QVERIFY(k.tabIn());
        const int page = k.page();
        QVERIFY2(page >= 2 && page < 10, qPrintable(QString::number(page)));
        for (int key : keys)
            k.screen->key(key);
        QVERIFY(k.screen->settle());
        const int row = std::clamp(
            (from == "end" ? k.groups() - 1 : 0) + pages * page + rows, 0, k.groups() - 1);
        QVERIFY(k.hasKeys());
        QCOMPARE(k.ringed(), QString("%1/%2").arg(row).arg(copy));
        if (QString(QTest::currentDataTag()) == "right") {
            QVERIFY(!k.screen->screenshot("keys-light").isEmpty());
            Theme::instance()->setAppearance(QStringLiteral("dark"));
            QVERIFY(k.screen->settle());
            QCOMPARE(k.ringed(), QString("0/1"));
            QVERIFY(!k.screen->screenshot("keys-dark").isEmpty());
        }
    }

    // Space or Return on the card the keyboard is on keeps that copy, as a click does: its badge
    // reads Keep and the group's other copies Trash.
    void spaceAndReturnKeepTheFocusedCopy_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("lastGroup");
        QTest::newRow("space") << int(Qt::Key_Space) << false;
        QTest::newRow("return") << int(Qt::Key_Return) << false;
        QTest::newRow("space on a look-alike") << int(Qt::Key_Space) << true;
        QTest::newRow("enter on a look-alike") << int(Qt::Key_Enter) << true;
    }
    void spaceAndReturnKeepTheFocusedCopy()
    {
        QFETCH(int, key);
        QFETCH(bool, lastGroup);
        KeyedGroups k;
        QVERIFY(k.load());
        QVERIFY(k.tabIn());
        if (lastGroup)
            k.screen->key(Qt::Key_End);
        k.screen->key(Qt::Key_Right);
        const int row = lastGroup ? k.groups() - 1 : 0;
        QCOMPARE(k.ringed(), QString("%1/1").arg(row));
        QVERIFY(k.fixture.model->tidy().keep.empty());

        k.screen->key(key);
        const DuplicateGroup& group = k.group(row);
        QCOMPARE(k.fixture.model->tidy().keep.size(), std::size_t(1));
        QCOMPARE(k.fixture.model->tidy().keep.at(group.id), group.files.at(1).path);
        QCOMPARE(k.ringed(), QString("%1/1").arg(row));
        QQuickItem* card = k.screen->shown("copyFocusRing").value(0)->parentItem();
        QCOMPARE(card->property("badge").toString(), QString("Keep"));
        QStringList badges;
        for (QQuickItem* each : k.screen->shown("copyCard", card->parentItem()))
            badges << each->property("badge").toString();
        QCOMPARE(badges.count("Keep"), 1);
        QVERIFY(k.hasKeys());
    }

    // A click on a card keeps its copy and gives the list the keys, with no ring until a key
    // moves; a click on a group's row gives them too, on that group, also from the section's
    // button.
    void aClickGivesTheListTheKeys()
    {
        KeyedGroups k;
        QVERIFY(k.load());
        QVERIFY(k.screen->find("otherControl")->hasActiveFocus());
        const auto row = [&](int index) { return k.rowItem(index); };
        QVERIFY(row(1));
        QList<QQuickItem*> cards = k.screen->shown("copyCard", row(1));
        std::sort(cards.begin(), cards.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).x() < b->mapToScene({0, 0}).x();
        });
        k.screen->click(cards.at(1));
        QCOMPARE(k.fixture.model->tidy().keep.at(k.group(1).id), k.group(1).files.at(1).path);
        QVERIFY(k.hasKeys());
        QCOMPARE(k.ringed(), QString("none"));
        k.screen->key(Qt::Key_Left);
        QCOMPARE(k.ringed(), QString("1/0"));
        k.screen->key(Qt::Key_Down);
        QCOMPARE(k.ringed(), QString("2/0"));

        // From the section's button, which has the keys within the list.
        k.screen->key(Qt::Key_Up);
        k.screen->key(Qt::Key_Up);
        k.screen->key(Qt::Key_Tab);
        QVERIFY(k.screen->find("moveSection.identical")->hasActiveFocus());
        QVERIFY(row(0));
        k.screen->click(k.screen->shown("groupName", row(0)).value(0));
        QVERIFY(k.hasKeys());
        k.screen->key(Qt::Key_Right);
        QCOMPARE(k.ringed(), QString("0/1"));
    }

    // A row given its copies again, the same files whose cards now read otherwise (the name shown
    // beside a copy in the same folder, other details), shows the new texts: its strip compares
    // the list it is given with the one it shows and keeps its cards when the two are equal.
    void aRowShowsItsCopiesWhenOnlyTheirCardsTextsChange()
    {
        TidyScreenFixture fixture;
        fixture.makeModel();
        DuplicatesScreenModel screenModel;
        const auto copyIn = [&](const QString& folder) {
            DuplicateCopy copy;
            copy.path = QString::fromStdString(fixture.home) + "/" + folder + "/notes.txt";
            copy.url = QUrl::fromLocalFile(copy.path).toString();
            copy.name = "notes.txt";
            copy.size = 1'200;
            copy.contentType = "public.plain-text";
            copy.category = "documents";
            copy.folder = "~/" + folder;
            copy.sizeText = "1 KB";
            copy.details = "1 KB \u00B7 3 May 2024";
            copy.accessibleLabel = "notes.txt in " + copy.folder;
            return copy;
        };
        const QList<DuplicateCopy> copies {copyIn("Documents"), copyIn("Downloads")};
        QList<DuplicateCopy> readOtherwise = copies;
        for (DuplicateCopy& copy : readOtherwise) {
            copy.nameShown = copy.name;
            copy.details = "1 KB \u00B7 4 May 2024";
        }

        ScreenHarness screen(QSize(600, 300));
        QVERIFY(screen.load("DuplicateGroupRow",
            {{"groupId", "g"}, {"sectionKind", "identical"}, {"name", "notes.txt"},
                {"copies", QVariant::fromValue(copies)}, {"keptPath", copies.front().path},
                {"detail", "2 copies \u00B7 1 KB to free"},
                {"screenModel", QVariant::fromValue<QObject*>(&screenModel)}}));
        const auto cardTexts = [&] {
            QStringList texts;
            for (QQuickItem* card : screen.shown("copyCard")) {
                texts << ScreenHarness::textOf(card->findChild<QQuickItem*>("copyName")) + " / "
                        + ScreenHarness::textOf(card->findChild<QQuickItem*>("copyDetails"));
            }
            texts.sort();
            return texts;
        };
        QCOMPARE(
            cardTexts(), QStringList({" / 1 KB \u00B7 3 May 2024", " / 1 KB \u00B7 3 May 2024"}));

        screen.root()->setProperty("copies", QVariant::fromValue(readOtherwise));
        QVERIFY(screen.settle());
        QCOMPARE(cardTexts(),
            QStringList(
                {"notes.txt / 1 KB \u00B7 4 May 2024", "notes.txt / 1 KB \u00B7 4 May 2024"}));
    }
};

QTEST_MAIN(DuplicatesViewTest)
#include "DuplicatesViewTest.moc"
