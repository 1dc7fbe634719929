// The list models follow their vectors by identity: replaying the row signals they send onto the
// old list gives the new one, rows keep their identity across moves, changed values are
// reported, and nothing resets.

#include "app/model/lists/FileListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <random>

using namespace ambrel;

namespace {

// Path and name are both the given text; the size defaults to 1, so records compared by value
// differ only where a test sets a size.
FileRecord record(const std::string& path, std::int64_t size = 1)
{
    FileRecord file;
    file.path = path;
    file.name = path;
    file.size = size;
    return file;
}

// One one-letter record per character: "abc" gives rows keyed "a", "b", "c", and an empty string
// gives an empty list.
std::vector<FileRecord> records(const std::string& keys)
{
    std::vector<FileRecord> list;
    for (char key : keys)
        list.push_back(record(std::string(1, key)));
    return list;
}

// Applies the model's row signals to a copy of its rows as a view would, and counts them.
class RowReplay : public QObject {
public:
    // Starts from the model's current rows, so it must be built after the first update and before
    // the update under test.
    explicit RowReplay(FileListModel& model)
        : model_(model)
    {
        for (int row = 0; row < model.rowCount(); ++row)
            rows.push_back(key(row));
        connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // rowsInserted arrives once the model already holds the new rows, so each key is
                // read back from the model at its new row; going first to last keeps the later
                // positions right.
                for (int row = first; row <= last; ++row)
                    rows.insert(rows.begin() + row, key(row));
                ++inserts;
            });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                // Removed rows are already gone from the model, so their keys are dropped from the
                // copy rather than read; last + 1 makes the erase cover the inclusive range.
                rows.erase(rows.begin() + first, rows.begin() + last + 1);
                ++removals;
            });
        connect(&model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                // The replay handles one-row moves only; a move of several rows fails the test
                // here.
                QCOMPARE(first, last);
                const std::string moved = rows[static_cast<std::size_t>(first)];
                rows.erase(rows.begin() + first);
                rows.insert(
                    rows.begin() + (destination > first ? destination - 1 : destination), moved);
                ++moves;
            });
        connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                // Counts changed rows, not signals: a range from row 1 to row 2 adds 2.
                changes += last.row() - first.row() + 1;
            });
        connect(&model, &QAbstractItemModel::layoutChanged, this, [this] {
            // A layout change may put any row anywhere but keeps the row count, so every key is
            // reread at its row.
            for (int row = 0; row < static_cast<int>(rows.size()); ++row)
                rows[static_cast<std::size_t>(row)] = key(row);
            ++layouts;
        });
        connect(&model, &QAbstractItemModel::modelReset, this, [this] { ++resets; });
    }

    std::vector<std::string> rows;
    int inserts = 0;
    int removals = 0;
    int moves = 0;
    int changes = 0;
    int layouts = 0;
    int resets = 0;

private:
    // The row key is the path read through PathRole, the same key the tests build records from.
    std::string key(int row) const
    {
        return model_.data(model_.index(row), FileListModel::PathRole).toString().toStdString();
    }

    FileListModel& model_;
};

std::vector<std::string> keys(const std::vector<FileRecord>& list)
{
    std::vector<std::string> result;
    for (const auto& item : list)
        result.push_back(item.path);
    return result;
}

} // namespace

class IdentityListModelTest : public QObject {
    Q_OBJECT

private slots:
    // Inserts, removals and moves count signals, not rows, so one contiguous run counts once.
    void updates_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removals");
        QTest::addColumn<int>("moves");

        QTest::newRow("fill") << ""
                              << "abc" << 1 << 0 << 0;
        QTest::newRow("empty") << "abc"
                               << "" << 0 << 1 << 0;
        QTest::newRow("unchanged") << "abcd"
                                   << "abcd" << 0 << 0 << 0;
        QTest::newRow("insert in the middle") << "abd"
                                              << "abcd" << 1 << 0 << 0;
        // "a" leaves alone and "d", "e" leave as one run: two removals.
        QTest::newRow("remove two runs") << "abcdef"
                                         << "bcf" << 0 << 2 << 0;
        QTest::newRow("last to first") << "abcde"
                                       << "eabcd" << 0 << 0 << 1;
        QTest::newRow("first to last") << "abcde"
                                       << "bcdea" << 0 << 0 << 1;
        QTest::newRow("swap") << "abcde"
                              << "adcbe" << 0 << 0 << 2;
        QTest::newRow("reversed") << "abcde"
                                  << "edcba" << 0 << 0 << 4;
        // "e" and "f" leave as one run, "x" and "y" arrive at separate places (two inserts), and
        // three moves order the rest.
        QTest::newRow("everything at once") << "abcdefg"
                                            << "gxbdyca" << 2 << 1 << 3;
        QTest::newRow("all new") << "abc"
                                 << "xyz" << 1 << 1 << 0;
    }

    void updates()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserts);
        QFETCH(int, removals);
        QFETCH(int, moves);

        FileListModel model;
        // The tester checks the model's consistency on every signal and reports any violation as a
        // QtTest failure.
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first update fills the model before the replay is attached, so only the second
        // update's signals are counted.
        model.update(records(before.toStdString()));
        RowReplay replay(model);
        model.update(records(after.toStdString()));
        QCOMPARE(replay.rows, keys(records(after.toStdString())));
        QCOMPARE(keys(model.records()), keys(records(after.toStdString())));
        QCOMPARE(replay.inserts, inserts);
        QCOMPARE(replay.removals, removals);
        QCOMPARE(replay.moves, moves);
        // Every record has size 1, so no row's value changes and any dataChanged here would be
        // counted as a change.
        QCOMPARE(replay.changes, 0);
        QCOMPARE(replay.resets, 0);
    }

    void randomUpdatesReplayToTheNewList()
    {
        // A fixed seed keeps the 300 rounds repeatable.
        std::mt19937 random(12345);
        FileListModel model;
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int round = 0; round < 300; ++round) {
            std::vector<FileRecord> next;
            // Short lists move row by row; long shuffled ones change their layout at once.
            const int size = round % 2 == 0 ? 40 : 300;
            for (int key = 0; key < size; ++key) {
                // About two keys in three are kept each round, and the sizes 0 to 3 change some
                // rows' values between rounds.
                if (random() % 3 != 0)
                    next.push_back(record("/f" + std::to_string(key), random() % 4));
            }
            std::shuffle(next.begin(), next.end(), random);
            // Half the rounds are sorted by path, so many rounds reorder little while the rest are
            // fully shuffled.
            if (random() % 2 == 0)
                std::sort(next.begin(), next.end(),
                    [](const FileRecord& a, const FileRecord& b) { return a.path < b.path; });
            // A fresh replay each round, built from the rows the previous round left.
            RowReplay replay(model);
            model.update(next);
            QCOMPARE(replay.rows, keys(next));
            QCOMPARE(model.records(), next);
            QCOMPARE(replay.resets, 0);
        }
    }

    // A new sort order of a long list is one layout change, not a move per row; persistent
    // indexes stay on their rows, and rows that arrived or left are still inserted and removed.
    void manyMovedRowsAreOneLayoutChange()
    {
        std::vector<FileRecord> before;
        for (int i = 0; i < 500; ++i)
            before.push_back(record("/f" + std::to_string(i)));
        // The reversed list without its last record "/f499", plus "/new" at row 10: one removal,
        // one insert, and every other row changes place.
        std::vector<FileRecord> after(before.rbegin() + 1, before.rend());
        after.insert(after.begin() + 10, record("/new"));
        FileListModel model;
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.update(before);
        // Row 3 holds "/f3"; after the layout change the persistent index must still point at it.
        const QPersistentModelIndex followed = model.index(3);
        RowReplay replay(model);
        model.update(after);
        QCOMPARE(replay.rows, keys(after));
        QCOMPARE(replay.layouts, 1);
        QCOMPARE(replay.moves, 0);
        QCOMPARE(replay.inserts, 1);
        QCOMPARE(replay.removals, 1);
        QCOMPARE(replay.resets, 0);
        QCOMPARE(model.data(followed, FileListModel::PathRole).toString(), QStringLiteral("/f3"));
    }

    void changedValuesAreReportedInPlace()
    {
        FileListModel model;
        model.update({record("a", 1), record("b", 2), record("c", 3)});
        RowReplay replay(model);
        // "c" goes to the front in one move, while "a" and "b" keep their order with new sizes,
        // reported as two changed rows.
        model.update({record("c", 3), record("a", 10), record("b", 20)});
        QCOMPARE(replay.moves, 1);
        QCOMPARE(replay.changes, 2);
        QCOMPARE(model.data(model.index(1), FileListModel::SizeRole).toLongLong(), 10);
        QCOMPARE(model.data(model.index(2), FileListModel::SizeRole).toLongLong(), 20);
    }

    void selectionChangesOnlyTheRowsThatFlip()
    {
        FileListModel model;
        model.update(records("abcd"));
        model.updateSelection({"a", "b"});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // From {a, b} to {b, c, z}: "a" turns off at row 0 and "c" turns on at row 2; "b" keeps
        // its state and "z" names no row, so exactly two signals.
        model.updateSelection({"b", "c", "z"});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 0);
        QCOMPARE(changed.at(1).at(0).value<QModelIndex>().row(), 2);
        QVERIFY(model.data(model.index(2), FileListModel::SelectedRole).toBool());
        QVERIFY(!model.data(model.index(0), FileListModel::SelectedRole).toBool());
        // Only the selection role is named as changed.
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int> {FileListModel::SelectedRole});
    }

    void repeatedKeysReset()
    {
        FileListModel model;
        model.update(records("ab"));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The key "a" appears twice, so the rows cannot be matched by identity and the model
        // resets, keeping all three rows.
        model.update(records("aab"));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 3);
    }

    void countFollowsTheRows()
    {
        FileListModel model;
        QSignalSpy count(&model, &IdentityListModel::countChanged);
        model.update(records("abc"));
        model.update(records("cab"));
        model.update(records("ca"));
        // countChanged comes only with a size change: 0 to 3 and 3 to 2 emit, while reordering
        // "abc" into "cab" keeps three rows and emits nothing.
        QCOMPARE(count.count(), 2);
        QCOMPARE(model.count(), 2);
    }
};

QTEST_GUILESS_MAIN(IdentityListModelTest)
#include "IdentityListModelTest.moc"
