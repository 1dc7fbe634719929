/*
 * Drives a DuplicateGroupCursor over a DuplicateGroupListModel filled from a compact text
 * notation, and checks where keys, entering, clicks and list changes leave it. listed builds a
 * shared report plus one row per group holding its kept path, show hands both to the list's
 * update, and the Cursor fixture binds the cursor to that list through setGroups. Places are
 * compared as "group/copy" text through placeOf, so each check reads the cursor's row, copy and
 * group id together.
 */
#include "app/model/tidy/DuplicateGroupCursor.h"

#include "app/model/tidy/tests/TidyFixtureNotation.h"

#include <QtTest>

#include <memory>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Groups written "a:2 b:3/1 c:2": each group's id, its number of copies and, after a slash, the
// copy kept when it is not the first (the suggested one). Copy n of group a is "a-n".
struct Groups {
    // Shared so the list can hold the report: each row keeps a pointer to one of its groups, which
    // must live as long as the rows do.
    std::shared_ptr<const DuplicateReport> report;
    std::vector<DuplicateGroupRow> rows;
};

// Parses the notation into a report and its rows; an empty text gives an empty report with no
// rows, as the empty-list and every-group-went cases need.
Groups listed(const QString& text)
{
    auto report = std::make_shared<DuplicateReport>();
    std::vector<std::size_t> kept;
    for (const QString& written : text.split(' ', Qt::SkipEmptyParts)) {
        const QString id = written.section(':', 0, 0);
        // Everything after the first colon, e.g. "3/1" for "b:3/1"; the copy count is read before
        // the slash and the kept index after it.
        const QString counts = written.section(':', 1);
        DuplicateGroup group;
        group.id = id.toStdString();
        for (int n = 0; n < counts.section('/', 0, 0).toInt(); ++n)
            group.files.push_back(sized(group.id + "-" + std::to_string(n), 1000 + n));
        // The suggested copy is always the first, so a count of zero would make front() undefined:
        // every group needs at least one copy.
        group.suggestedKeep = group.files.front().path;
        // Zero without a slash: "c:2/1" records 1, so its row keeps c-1, while "a:2" keeps a-0.
        kept.push_back(counts.contains('/') ? counts.section('/', 1).toUInt() : 0);
        report->identical.push_back(std::move(group));
    }
    Groups groups {report, {}};
    // Rows are made only once every group is in place, since pushing into identical may reallocate
    // and move the groups the row pointers point at.
    for (std::size_t g = 0; g < report->identical.size(); ++g) {
        const DuplicateGroup& group = report->identical[g];
        // at() throws when the kept index is past the copies, as "a:2/5" would be.
        groups.rows.emplace_back(&group, group.files.at(kept[g]).path);
    }
    return groups;
}

void show(DuplicateGroupListModel& list, const QString& text)
{
    Groups groups = listed(text);
    // Each call builds a fresh report, so even the same text hands the list new group objects.
    list.update(groups.report, std::move(groups.rows));
}

// Ten groups: the third keeps its second copy, the sixth its third.
const QString tenGroups = "a:2 b:3 c:2/1 d:4 e:2 f:3/2 g:2 h:2 i:2 j:3";

// "c/1": the cursor's group and copy; "none" without a row.
QString placeOf(const DuplicateGroupCursor& cursor)
{
    // "none" needs all three parts cleared together; a negative row with a copy or group id left
    // over reads as "a broken place", which no expected value matches.
    if (cursor.row() < 0)
        return cursor.copy() < 0 && cursor.groupId().isEmpty() ? "none" : "a broken place";
    return cursor.groupId() + "/" + QString::number(cursor.copy());
}

// A cursor over a list of groups.
struct Cursor {
    DuplicateGroupListModel list;
    DuplicateGroupCursor cursor;

    explicit Cursor(const QString& groups)
    {
        show(list, groups);
        cursor.setGroups(&list);
    }

    // Puts it on "c/1" by a click, or leaves it nowhere ("none"); false when it is not there.
    bool putAt(const QString& place)
    {
        // For "none" the loop never runs and the cursor stays as it is, which must already read as
        // none.
        for (int row = 0; row < list.rowCount() && place != "none"; ++row) {
            if (list.data(list.index(row), DuplicateGroupListModel::GroupIdRole).toString()
                == place.section('/', 0, 0))
                cursor.place(row, place.section('/', 1).toInt());
        }
        // place() may land elsewhere than asked, so the result is checked: "a/9" would end on a/1,
        // the last copy, and return false.
        return placeOf(cursor) == place;
    }
    QString place() const { return placeOf(cursor); }
};

} // namespace

// The keyboard's place in the duplicates list: where each key moves it, where it lands when the
// keyboard comes in or a click puts it, and how it follows its group while the list changes.
class DuplicateGroupCursorTest : public QObject {
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("to");
        const int none = Qt::NoModifier;
        // A page is three groups.
        QTest::newRow("down lands on the kept copy")
            << "a/1" << int(Qt::Key_Down) << none << true << "b/0";
        // Rows 0 to 9 hold a to j; a move to another group lands on that group's kept copy, so b/0
        // goes to c/1, not c/0.
        QTest::newRow("down onto a group keeping another copy")
            << "b/0" << int(Qt::Key_Down) << none << true << "c/1";
        QTest::newRow("up") << "d/3" << int(Qt::Key_Up) << none << true << "c/1";
        QTest::newRow("up at the first group stays")
            << "a/1" << int(Qt::Key_Up) << none << true << "a/1";
        QTest::newRow("down at the last group stays")
            << "j/2" << int(Qt::Key_Down) << none << true << "j/2";
        QTest::newRow("right") << "b/0" << int(Qt::Key_Right) << none << true << "b/1";
        QTest::newRow("right at the last copy stays")
            << "b/2" << int(Qt::Key_Right) << none << true << "b/2";
        QTest::newRow("left") << "d/3" << int(Qt::Key_Left) << none << true << "d/2";
        QTest::newRow("left at the first copy stays")
            << "c/0" << int(Qt::Key_Left) << none << true << "c/0";
        // b is row 1; three rows down is row 4, e, on its kept copy 0.
        QTest::newRow("page down") << "b/2" << int(Qt::Key_PageDown) << none << true << "e/0";
        // h is row 7; row 10 does not exist, so the page stops at row 9, j.
        QTest::newRow("page down near the end goes to the last group")
            << "h/0" << int(Qt::Key_PageDown) << none << true << "j/0";
        // i is row 8; three up is row 5, f, whose kept copy is 2.
        QTest::newRow("page up") << "i/1" << int(Qt::Key_PageUp) << none << true << "f/2";
        QTest::newRow("page up near the top goes to the first group")
            << "b/1" << int(Qt::Key_PageUp) << none << true << "a/0";
        QTest::newRow("home") << "f/0" << int(Qt::Key_Home) << none << true << "a/0";
        QTest::newRow("end") << "c/0" << int(Qt::Key_End) << none << true << "j/0";
        QTest::newRow("down on the keypad")
            << "a/0" << int(Qt::Key_Down) << int(Qt::KeypadModifier) << true << "b/0";
        QTest::newRow("without a place, down goes to the first group")
            << "none" << int(Qt::Key_Down) << none << true << "a/0";
        QTest::newRow("without a place, end goes to the last group")
            << "none" << int(Qt::Key_End) << none << true << "j/0";
        // Any other modifier leaves the key to others: move() returns false and the place is
        // unchanged.
        QTest::newRow("shift and down are not the cursor's")
            << "c/0" << int(Qt::Key_Down) << int(Qt::ShiftModifier) << false << "c/0";
        QTest::newRow("ctrl and end are not the cursor's")
            << "c/0" << int(Qt::Key_End) << int(Qt::ControlModifier) << false << "c/0";
        QTest::newRow("tab is not the cursor's")
            << "c/0" << int(Qt::Key_Tab) << none << false << "c/0";
        // Space is one of the keeps() keys, not a move, so move() returns false for it.
        QTest::newRow("space is not a move")
            << "c/0" << int(Qt::Key_Space) << none << false << "c/0";
    }
    void keys()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, taken);
        QFETCH(QString, to);
        Cursor c(tenGroups);
        QVERIFY(c.putAt(from));
        // The third argument is the page size in rows; the page cases assume three.
        QCOMPARE(c.cursor.move(key, modifiers, 3), taken);
        QCOMPARE(c.place(), to);
    }

    // Every key goes nowhere in an empty list, and takes its keys all the same.
    void anEmptyListHasNoPlace()
    {
        Cursor c("");
        for (int key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Right}) {
            // Each key is taken though there is no row to go to.
            QVERIFY(c.cursor.move(key, Qt::NoModifier, 3));
            QCOMPARE(c.place(), QString("none"));
        }
        c.cursor.enter(-1, -1);
        QCOMPARE(c.place(), QString("none"));
    }

    // The keyboard comes into the list with rows `first` to `last` in view.
    void entering_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("to");
        // Rows 2 to 5 are c to f; c is first in view, and entering puts the cursor on its kept
        // copy 1.
        QTest::newRow("the first group in view, on its kept copy") << "none" << 2 << 5 << "c/1";
        QTest::newRow("a place in view stays") << "e/1" << 2 << 5 << "e/1";
        QTest::newRow("a place at the last row in view stays") << "f/0" << 2 << 5 << "f/0";
        // a, row 0, lies outside rows 3 to 6, so the cursor goes to d, row 3, on its kept copy 0.
        QTest::newRow("a place scrolled away goes to the first group in view")
            << "a/1" << 3 << 6 << "d/0";
        // A range of -1 stands for no row in view: without a place the cursor takes the first
        // group, with one it stays.
        QTest::newRow("no group in view, the first group") << "none" << -1 << -1 << "a/0";
        QTest::newRow("no group in view, the place stays") << "h/1" << -1 << -1 << "h/1";
    }
    void entering()
    {
        QFETCH(QString, from);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, to);
        Cursor c(tenGroups);
        QVERIFY(c.putAt(from));
        c.cursor.enter(first, last);
        QCOMPARE(c.place(), to);
    }

    // A click on a card puts the cursor on it; a click on a group's row, on the copy it was on in
    // that group, else on the group's kept copy.
    void placing_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("copy");
        QTest::addColumn<QString>("to");
        // A card click names its copy: row 3 is d, copy 2.
        QTest::newRow("a card") << "none" << 3 << 2 << "d/2";
        QTest::newRow("a card of the group it is on") << "d/0" << 3 << 3 << "d/3";
        // A copy of -1 is a click on the row itself; in another group that means the group's kept
        // copy, f's copy 2.
        QTest::newRow("another group") << "a/1" << 5 << -1 << "f/2";
        QTest::newRow("the group it is on") << "d/3" << 3 << -1 << "d/3";
        // Copy 9 is past a's two copies, so the cursor takes the last one, a/1.
        QTest::newRow("no such copy: the last one") << "none" << 0 << 9 << "a/1";
        // Row 10 is past the ten rows 0 to 9, and the click changes nothing.
        QTest::newRow("no such row") << "b/1" << 10 << 0 << "b/1";
    }
    void placing()
    {
        QFETCH(QString, from);
        QFETCH(int, row);
        QFETCH(int, copy);
        QFETCH(QString, to);
        Cursor c(tenGroups);
        QVERIFY(c.putAt(from));
        c.cursor.place(row, copy);
        QCOMPARE(c.place(), to);
    }

    // The list moves to other groups (another report, a section moved to the Trash) while the
    // cursor is on one of them.
    void followsItsGroup_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("to");
        const QString abcd = "a:2 b:3 c:2/1 d:4";
        // x and y push c from row 2 to row 4; the cursor stays on copy 0 although c keeps copy 1.
        QTest::newRow("groups came above") << abcd << "c/0"
                                           << "x:2 y:2 a:2 b:3 c:2/1 d:4" << 4 << "c/0";
        QTest::newRow("groups went above") << abcd << "c/0"
                                           << "c:2/1 d:4" << 0 << "c/0";
        QTest::newRow("the groups reordered") << abcd << "b/2"
                                              << "d:4 c:2 b:3 a:2" << 2 << "b/2";
        // With b gone, the next group c, now row 1, takes the cursor on its kept copy 1.
        QTest::newRow("its group went: the next one, on its kept copy")
            << abcd << "b/2"
            << "a:2 c:2/1 d:4" << 1 << "c/1";
        // b and c went and a new x took row 1; the cursor goes to d, the next group from before,
        // not to x.
        QTest::newRow("its group and the next went: the one after them")
            << abcd << "b/2"
            << "a:2 x:3/2 d:4" << 2 << "d/0";
        QTest::newRow("the last group went: the new last one") << abcd << "d/3"
                                                               << "a:2 b:3 c:2/1" << 2 << "c/1";
        // d dropped from four copies to two; copy 3 is gone, so the cursor takes copy 1, the last.
        QTest::newRow("its group lost copies: the last one left")
            << abcd << "d/3"
            << "a:2 b:3 c:2/1 d:2" << 3 << "d/1";
        QTest::newRow("its group kept another copy: it stays on its copy")
            << abcd << "d/0"
            << "a:2 b:3 c:2/1 d:4/2" << 3 << "d/0";
        QTest::newRow("every group went") << abcd << "b/0"
                                          << "" << -1 << "none";
        QTest::newRow("without a place, none comes") << abcd << "none"
                                                     << "x:2 a:2 b:3" << -1 << "none";
    }
    void followsItsGroup()
    {
        QFETCH(QString, before);
        QFETCH(QString, from);
        QFETCH(QString, after);
        QFETCH(int, row);
        QFETCH(QString, to);
        Cursor c(before);
        QVERIFY(c.putAt(from));
        // Read before the list changes, to tell afterwards whether the cursor moved at all.
        const int rowBefore = c.cursor.row();
        QSignalSpy moved(&c.cursor, &DuplicateGroupCursor::moved);
        // Hands the list new group objects in place of the old ones.
        show(c.list, after);
        QCOMPARE(c.cursor.row(), row);
        QCOMPARE(c.place(), to);
        // The view learns of every move.
        QCOMPARE(moved.isEmpty(), c.cursor.row() == rowBefore && to == from);
    }

    // Many groups moved at once reach the list as one change of its layout; a list given anew
    // (groups sharing an id) as a reset. The cursor stays on its group through both.
    void followsItsGroupThroughLargeChanges()
    {
        QStringList many;
        for (int g = 0; g < 200; ++g)
            many << QString("g%1:2").arg(g);
        Cursor c(many.join(' '));
        QVERIFY(c.putAt("g150/1"));

        // Reversed, g150 moves from row 150 to 199 − 150 = 49.
        std::reverse(many.begin(), many.end());
        show(c.list, many.join(' '));
        QCOMPARE(c.cursor.row(), 49);
        QCOMPARE(c.place(), QString("g150/1"));

        // Two groups now share the id dup, one at the front and one at the end, which shifts g150
        // down one row to 50.
        show(c.list, "dup:2 " + many.join(' ') + " dup:3");
        QCOMPARE(c.cursor.row(), 50);
        QCOMPARE(c.place(), QString("g150/1"));
    }

    void keeps_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("enter on the keypad")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("shift and space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << false;
        QTest::newRow("ctrl and return")
            << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::newRow("a letter") << int(Qt::Key_K) << int(Qt::NoModifier) << false;
        QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << false;
    }
    void keeps()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, keeps);
        QCOMPARE(DuplicateGroupCursor::keeps(key, modifiers), keeps);
    }

    void rowsPerPage_data()
    {
        QTest::addColumn<double>("viewHeight");
        QTest::addColumn<double>("rowHeight");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<int>("rows");
        QTest::newRow("three and a bit") << 700.0 << 200.0 << 12.0 << 3;
        // Three rows and the two gaps between them take 3 × 200 + 2 × 12 = 624 points, so 624 fits
        // three rows and 623 only two.
        QTest::newRow("three exactly") << 624.0 << 200.0 << 12.0 << 3;
        QTest::newRow("a point short of three") << 623.0 << 200.0 << 12.0 << 2;
        // The count never falls below one row, even for a view lower than a row, one not laid out,
        // or a row height of zero.
        QTest::newRow("a view lower than a row") << 120.0 << 200.0 << 12.0 << 1;
        QTest::newRow("a view not laid out yet") << 0.0 << 200.0 << 12.0 << 1;
        QTest::newRow("no row measured yet") << 700.0 << 0.0 << 0.0 << 1;
    }
    void rowsPerPage()
    {
        QFETCH(double, viewHeight);
        QFETCH(double, rowHeight);
        QFETCH(double, spacing);
        QFETCH(int, rows);
        QCOMPARE(DuplicateGroupCursor::rowsPerPage(viewHeight, rowHeight, spacing), rows);
    }
};

QTEST_MAIN(DuplicateGroupCursorTest)
#include "DuplicateGroupCursorTest.moc"
