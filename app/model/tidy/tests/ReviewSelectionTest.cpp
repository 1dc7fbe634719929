/*
 * Table-driven tests of the review list's selection. They check how ReviewSelection follows a run
 * of item lists and the user's unticks, how toggleAll switches between all items and none, and how
 * the ticked files, the move button's title and the review summary come from item sizes. Each row
 * writes items and selections as space-separated path strings, and the helpers turn them into
 * vectors or sets and back. The default locale is fixed first, so the expected count and size
 * texts stay the same on any machine.
 */
#include "app/model/tidy/ReviewSelection.h"

#include <QtTest>

using namespace ambrel;

namespace {

// Splits on single spaces and skips empty parts, so "" gives an empty vector and "a  b" gives two
// paths. Order is kept and duplicates stay.
std::vector<std::string> list(const QString& text)
{
    std::vector<std::string> paths;
    for (const QString& path : text.split(' ', Qt::SkipEmptyParts))
        paths.push_back(path.toStdString());
    return paths;
}

// Splits the same way as list, but into a std::set, so duplicates collapse and the paths end up
// sorted.
std::set<std::string> set(const QString& text)
{
    const auto paths = list(text);
    return {paths.begin(), paths.end()};
}

// Joins the paths in set order, which is sorted, so a selection of c and a compares as "a c"; an
// empty set gives "".
QString text(const std::set<std::string>& paths)
{
    QStringList names;
    for (const std::string& path : paths)
        names << QString::fromStdString(path);
    return names.join(' ');
}

} // namespace

class ReviewSelectionTest : public QObject {
    Q_OBJECT

private slots:
    // The expected texts below are written in US English, so the default locale is pinned to match
    // them before any row runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The ticks through a series of item lists, separated by "|"; "" in the series is an empty
    // list. After each list the user unticks the paths of `untick` (when listed).
    void follow_data()
    {
        QTest::addColumn<QString>("lists");
        QTest::addColumn<QString>("untick");
        QTest::addColumn<QString>("selected");
        // The expected flag is false only while every list followed so far was empty, as the
        // second and third rows show.
        QTest::addColumn<bool>("initialised");

        QTest::newRow("the first list is ticked in full") << "a b c"
                                                          << ""
                                                          << "a b c" << true;
        QTest::newRow("an empty list waits") << ""
                                             << ""
                                             << "" << false;
        // "|a b" splits into "" and then "a b". The empty first list ticks nothing and leaves the
        // selection waiting, so the first non-empty list is ticked in full.
        QTest::newRow("empty, then the card arrives") << "|a b"
                                                      << ""
                                                      << "a b" << true;
        // The selection is already initialised when d arrives, so d stays unticked while a, b and
        // c keep their ticks.
        QTest::newRow("a new item comes in unticked") << "a b c|a b c d"
                                                      << ""
                                                      << "a b c" << true;
        // The untick of d runs after every list. After the first list d is unticked; the second
        // list then drops a and b, which leaves c and e.
        QTest::newRow("moved items leave, the rest keep their ticks") << "a b c d e|c d e"
                                                                      << "d"
                                                                      << "c e" << true;
        QTest::newRow("unticked stays unticked when the list changes") << "a b|a b c"
                                                                       << "a"
                                                                       << "b" << true;
        // After the empty middle list the selection stays initialised, so c arriving afterwards is
        // not ticked.
        QTest::newRow("all gone, then items again: none ticked") << "a b||c"
                                                                 << ""
                                                                 << "" << true;
    }

    void follow()
    {
        QFETCH(QString, lists);
        QFETCH(QString, untick);
        QFETCH(QString, selected);
        QFETCH(bool, initialised);

        ReviewSelection selection;
        // split('|') keeps empty parts, which is how an empty entry stands for an empty list. The
        // same paths are unticked again after each list in the series.
        for (const QString& items : lists.split('|')) {
            selection.follow(list(items));
            for (const std::string& path : list(untick))
                selection.setTicked(path, false);
        }
        QCOMPARE(text(selection.selected), selected);
        QCOMPARE(selection.initialised, initialised);
    }

    void toggleAll_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("after");

        QTest::newRow("all ticked") << "a b c"
                                    << "a b c"
                                    << "Select None"
                                    << "";
        // The button offers "Select All" whenever fewer than all items are ticked, and toggling
        // then ticks every item.
        QTest::newRow("one unticked") << "a b c"
                                      << "a c"
                                      << "Select All"
                                      << "a b c";
        QTest::newRow("none ticked") << "a b c"
                                     << ""
                                     << "Select All"
                                     << "a b c";
        // With no items, zero ticked equals zero listed, so the title reads "Select None" and
        // toggling keeps the empty selection.
        QTest::newRow("no items: zero equals zero") << ""
                                                    << ""
                                                    << "Select None"
                                                    << "";
    }

    void toggleAll()
    {
        QFETCH(QString, items);
        QFETCH(QString, selected);
        QFETCH(QString, title);
        QFETCH(QString, after);

        // Starts already initialised with the given ticks, so toggleAll is tested apart from
        // follow.
        ReviewSelection selection {set(selected), true};
        // The title depends only on two counts: the ticked paths and the listed items.
        QCOMPARE(selectionButtonTitle(selection.selected.size(), list(items).size()), title);
        selection.toggleAll(list(items));
        QCOMPARE(text(selection.selected), after);
    }

    // The ticked files in item order, and the texts that sum them.
    void texts_data()
    {
        // Each item is "path:size", and the path also serves as the record's name.
        QTest::addColumn<QString>("items"); // name:size
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("moveTitle");
        QTest::addColumn<QString>("summary");

        // The files come back in item order (c a b), not in the sorted order of the selection. The
        // sizes sum to 1000 + 2000 + 300000 = 303000 bytes, shown as "303 KB".
        QTest::newRow("three ticked") << "c:1000 a:2000 b:300000"
                                      << "a b c"
                                      << "c a b"
                                      << "Move Selected to Trash (303 KB)"
                                      << "3 files \u00B7 303 KB";
        // The move title counts only the ticked a (2000 bytes, "2 KB"), while the summary counts
        // both items (1000 + 2000 = 3000 bytes, "3 KB").
        QTest::newRow("one ticked") << "c:1000 a:2000"
                                    << "a"
                                    << "a"
                                    << "Move Selected to Trash (2 KB)"
                                    << "2 files \u00B7 3 KB";
        // Zero bytes reads "Zero KB" in both texts.
        QTest::newRow("none") << ""
                              << ""
                              << ""
                              << "Move Selected to Trash (Zero KB)"
                              << "0 files \u00B7 Zero KB";
    }

    void texts()
    {
        QFETCH(QString, items);
        QFETCH(QString, selected);
        QFETCH(QString, files);
        QFETCH(QString, moveTitle);
        QFETCH(QString, summary);

        std::vector<CleanupItem> made;
        std::vector<FileRecord> all;
        for (const QString& item : items.split(' ', Qt::SkipEmptyParts)) {
            FileRecord file;
            // section(':', 0, 0) is the text before the first colon; section(':', 1) is everything
            // after it, parsed as a 64-bit size that is 0 if it isn't a number.
            file.path = item.section(':', 0, 0).toStdString();
            file.name = file.path;
            file.size = item.section(':', 1).toLongLong();
            // Every item gets the same reason, because only paths and sizes reach these texts.
            made.push_back({file, CleanupItem::Reason::neverOpenedApp()});
            all.push_back(file);
        }
        const auto chosen = selectedFiles(made, set(selected));
        QStringList names;
        for (const FileRecord& file : chosen)
            names << QString::fromStdString(file.path);
        QCOMPARE(names.join(' '), files);
        QCOMPARE(moveSelectedTitle(totalSize(chosen)), moveTitle);
        // The summary covers every item in the review, ticked or not.
        QCOMPARE(reviewSummaryText(made.size(), totalSize(all)), summary);
    }
};

QTEST_GUILESS_MAIN(ReviewSelectionTest)
#include "ReviewSelectionTest.moc"
