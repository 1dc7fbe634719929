// The grid's geometry and the selection moves of clicks and arrow keys, over a list of twelve
// files named a to l (five columns wide where the arrows move by rows).

#include "app/model/library/FileGrid.h"

#include <QtTest>

using namespace ambrel;

namespace {

// Builds a record under /lib/ named after the given name, which is an image unless another
// category is passed.
FileRecord file(const std::string& name, FileCategory category = FileCategory::images)
{
    FileRecord record;
    record.path = "/lib/" + name;
    record.name = name;
    record.category = category;
    return record;
}

// Twelve one-letter files, a to l, in list order, so their indices run from 0 to 11.
std::vector<FileRecord> twelveFiles()
{
    std::vector<FileRecord> files;
    for (char c = 'a'; c <= 'l'; ++c)
        files.push_back(file(std::string(1, c)));
    return files;
}

// "a c" → {/lib/a, /lib/c}
std::set<std::string> paths(const QString& names)
{
    std::set<std::string> set;
    // Empty parts are skipped, so an empty string gives an empty set.
    for (const QString& name : names.split(' ', Qt::SkipEmptyParts))
        set.insert("/lib/" + name.toStdString());
    return set;
}

// An empty name means no path, which is how rows say "no cursor".
std::optional<std::string> pathOf(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    return "/lib/" + name.toStdString();
}

// Builds the URL through FileRecord::url() for the same path, so an expected preview URL has the
// same form as a record's URL.
std::optional<std::string> urlOf(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    FileRecord record;
    record.path = *pathOf(name);
    return record.url();
}

} // namespace

class FileGridTest : public QObject {
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("cardSize");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("side");
        // Spacing 16, padding 24, as the browser lays its grid out.
        QTest::newRow("before measuring") << 0.0 << 150.0 << 1 << 150.0;
        // 1000 less both paddings leaves 952. Then (952 + 16) / (150 + 16) ≈ 5.8 gives 5 columns,
        // and (952 − 4 × 16) / 5 = 177.6 is rounded down to 177.
        QTest::newRow("default size") << 1000.0 << 150.0 << 5 << 177.0;
        // 952 holds eight cards of 96, since 968 / 112 ≈ 8.6. Each card's side is then (952 − 7 ×
        // 16) / 8 = 105.
        QTest::newRow("smallest size") << 1000.0 << 96.0 << 8 << 105.0;
        // Three cards of 280 fit, since 968 / 296 ≈ 3.3, and (952 − 2 × 16) / 3 ≈ 306.7 is rounded
        // down to 306.
        QTest::newRow("largest size") << 1000.0 << 280.0 << 3 << 306.0;
        // 398 leaves 350 after padding. Two cards fit and share (350 − 16) / 2 = 167.
        QTest::newRow("two fit") << 398.0 << 150.0 << 2 << 167.0;
        // 300 leaves 252, too little for two cards of 150, so the single card grows to fill all
        // 252.
        QTest::newRow("one grows") << 300.0 << 150.0 << 1 << 252.0;
        // A width at or below both paddings leaves no room; the card keeps a side of 1.
        QTest::newRow("no room") << 40.0 << 150.0 << 1 << 1.0;
        QTest::newRow("exactly the padding") << 48.0 << 150.0 << 1 << 1.0;
        // One point of room still gives a side of 1, as no room at all does.
        QTest::newRow("one point of room") << 49.0 << 150.0 << 1 << 1.0;
        // Even with a width of 0 and a card size of 0, the side never falls to zero.
        QTest::newRow("zero card size") << 0.0 << 0.0 << 1 << 1.0;
    }
    void geometry()
    {
        QFETCH(double, width);
        QFETCH(double, cardSize);
        QFETCH(int, columns);
        QFETCH(double, side);
        // The padding of 24 and the spacing of 16 are fixed, and only the width and the card size
        // vary between rows.
        const GridGeometry grid = gridGeometry(width, 24, 16, cardSize);
        QCOMPARE(grid.columns, columns);
        QCOMPARE(grid.side, side);
        // The card's inner side must stay at least 1 in every row, including rows whose side is 1.
        QVERIFY(cardInnerSide(grid.side) >= 1);
    }

    void ratio_data()
    {
        QTest::addColumn<QList<int>>("categories");
        QTest::addColumn<double>("ratio");
        QTest::newRow("no files") << QList<int> {} << 0.8;
        // When there are files and every one is a video, the ratio becomes 0.5625, which is 9 /
        // 16.
        QTest::newRow("only videos")
            << QList<int> {FileCategory::videos, FileCategory::videos} << 0.5625;
        // A single image among the videos brings the ratio back to 0.8.
        QTest::newRow("one photo among videos")
            << QList<int> {FileCategory::videos, FileCategory::images, FileCategory::videos} << 0.8;
        QTest::newRow("documents") << QList<int> {FileCategory::documents} << 0.8;
    }
    void ratio()
    {
        QFETCH(QList<int>, categories);
        QFETCH(double, ratio);
        std::vector<FileRecord> files;
        // Each file is named after its index, so the paths stay distinct.
        for (int category : categories)
            files.push_back(file(std::to_string(files.size()),
                FileCategory(static_cast<FileCategory::Value>(category))));
        QCOMPARE(cardRatio(files), ratio);
    }

    void durationBadge_data()
    {
        QTest::addColumn<double>("seconds"); // negative: none
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << -1.0 << "";
        // A duration under one second gives no badge.
        QTest::newRow("under a second") << 0.99 << "";
        QTest::newRow("one second") << 1.0 << "0:01";
        // 125.5 rounds up to 126 seconds and shows as 2:06. Likewise, 754.2 rounds down to 754 and
        // shows as 12:34.
        QTest::newRow("half rounds up") << 125.5 << "2:06";
        QTest::newRow("minutes") << 754.2 << "12:34";
        // 3599.6 rounds to 3600 seconds yet keeps the minute form, so the badge reads 60:00 and
        // not 1:00:00.
        QTest::newRow("just under an hour rounds to an hour, minute form") << 3599.6 << "60:00";
        QTest::newRow("an hour") << 3600.0 << "1:00:00";
        // From an hour on, the minutes and seconds are padded to two digits: 3723 seconds shows as
        // 1:02:03.
        QTest::newRow("hours") << 3723.0 << "1:02:03";
    }
    void durationBadge()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(cardDurationText(seconds < 0 ? std::nullopt : std::optional<double>(seconds)),
            expected);
    }

    // selectOnClick from a selection, a cursor and an open (or closed) preview.
    void click_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QString>("preview"); // the file the preview shows; empty: closed
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("control");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("expectedPreview");

        // A plain click drops the whole selection in favour of the clicked file.
        QTest::newRow("plain click replaces") << "a b"
                                              << "b"
                                              << ""
                                              << "e" << false << false << "e"
                                              << "";
        // Control toggles the clicked file: e is added here, and it is removed in the next row.
        QTest::newRow("ctrl adds") << "a"
                                   << "a"
                                   << ""
                                   << "e" << true << false << "a e"
                                   << "";
        QTest::newRow("ctrl removes") << "a e"
                                      << "e"
                                      << ""
                                      << "e" << true << false << "a"
                                      << "";
        // With both keys held, control's toggle applies and shift is ignored.
        QTest::newRow("ctrl wins over shift") << "a"
                                              << "a"
                                              << ""
                                              << "e" << true << true << "a e"
                                              << "";
        // Shift with nothing selected and no cursor selects only the clicked file.
        QTest::newRow("shift with nothing selected") << ""
                                                     << ""
                                                     << ""
                                                     << "e" << false << true << "e"
                                                     << "";
        // Shift selects the list from the anchor b to e inclusive, which is indices 1 to 4.
        QTest::newRow("shift forwards from one") << "b"
                                                 << "b"
                                                 << ""
                                                 << "e" << false << true << "b c d e"
                                                 << "";
        // A range from h back to e is built the same way, since a range works in either direction.
        QTest::newRow("shift backwards from one") << "h"
                                                  << "h"
                                                  << ""
                                                  << "e" << false << true << "e f g h"
                                                  << "";
        // The anchor is the file last clicked, not whichever the set holds first.
        QTest::newRow("shift anchors at the cursor") << "a h"
                                                     << "h"
                                                     << ""
                                                     << "j" << false << true << "h i j"
                                                     << "";
        // Shift drops a and b, and the new selection is only the range from the anchor k back to
        // i.
        QTest::newRow("shift replaces the selection") << "a b k"
                                                      << "k"
                                                      << ""
                                                      << "i" << false << true << "i j k"
                                                      << "";
        // An anchor that is not in the list leaves only the clicked file selected.
        QTest::newRow("shift anchor no longer listed") << "gone"
                                                       << "gone"
                                                       << ""
                                                       << "e" << false << true << "e"
                                                       << "";
        // Without a cursor the anchor is c, the first selected file in list order, even though the
        // set was written as "k c". The range therefore runs from c to e.
        QTest::newRow("shift without cursor anchors at first selected in list")
            << "k c"
            << ""
            << ""
            << "e" << false << true << "c d e"
            << "";
        // An open preview moves to the clicked file.
        QTest::newRow("open preview follows the click") << "a"
                                                        << "a"
                                                        << "a"
                                                        << "f" << false << false << "f"
                                                        << "f";
        // The preview moves to f even though this control-click removes f from the selection.
        QTest::newRow("preview follows a ctrl-click that removes") << "a f"
                                                                   << "a"
                                                                   << "a"
                                                                   << "f" << true << false << "a"
                                                                   << "f";
    }
    void click()
    {
        QFETCH(QString, selected);
        QFETCH(QString, cursor);
        QFETCH(QString, preview);
        QFETCH(QString, clicked);
        QFETCH(bool, control);
        QFETCH(bool, shift);
        QFETCH(QString, expected);
        QFETCH(QString, expectedPreview);
        // The state's three parts are the selection, the cursor path and the preview URL, and an
        // empty preview name means that the preview is closed.
        const GridSelection after = selectOnClick(twelveFiles(),
            {paths(selected), pathOf(cursor), urlOf(preview)}, *pathOf(clicked), control, shift);
        QCOMPARE(after.selection, paths(expected));
        // In every row the cursor ends on the clicked file, whatever keys are held.
        QCOMPARE(after.cursor, pathOf(clicked));
        QCOMPARE(after.previewURL, urlOf(expectedPreview));
    }

    // Arrow keys in a grid of five columns: Left/Right step by 1, Up/Down by 5.
    void arrows_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("extend");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("expectedCursor");
        QTest::addColumn<QString>("expectedPreview");

        // A plain move selects only the target and puts the cursor on it.
        QTest::newRow("right") << "b"
                               << "b"
                               << "" << 1 << false << "c"
                               << "c"
                               << "";
        QTest::newRow("left") << "b"
                              << "b"
                              << "" << -1 << false << "a"
                              << "a"
                              << "";
        // Down adds 5 to the index, so b at index 1 moves to g at index 6.
        QTest::newRow("down a row") << "b"
                                    << "b"
                                    << "" << 5 << false << "g"
                                    << "g"
                                    << "";
        // Up from c at index 2 would reach −3, so the move stops at the first file.
        QTest::newRow("up on the first row goes to the first file") << "c"
                                                                    << "c"
                                                                    << "" << -5 << false << "a"
                                                                    << "a"
                                                                    << "";
        // Down from j at index 9 would reach 14, so the move stops at l, index 11.
        QTest::newRow("down on the last row goes to the last file") << "j"
                                                                    << "j"
                                                                    << "" << 5 << false << "l"
                                                                    << "l"
                                                                    << "";
        // Right from the last file has nowhere to go, so the cursor stays on l.
        QTest::newRow("right on the last file stays") << "l"
                                                      << "l"
                                                      << "" << 1 << false << "l"
                                                      << "l"
                                                      << "";
        // Even a move that stays in place drops the rest of the selection, here a.
        QTest::newRow("right on the last file leaves it alone selected") << "a l"
                                                                         << "l"
                                                                         << "" << 1 << false << "l"
                                                                         << "l"
                                                                         << "";
        // Extending adds every file from the cursor to the target inclusive, b through g.
        QTest::newRow("shift down adds the files passed over") << "b"
                                                               << "b"
                                                               << "" << 5 << true << "b c d e f g"
                                                               << "g"
                                                               << "";
        // k lies outside the range and stays selected while extending.
        QTest::newRow("shift down keeps the rest of the selection")
            << "k b"
            << "b"
            << "" << 5 << true << "b c d e f g k"
            << "g"
            << "";
        // The clamped target a still extends the selection over a, b and c.
        QTest::newRow("shift up at the first row") << "c"
                                                   << "c"
                                                   << "" << -5 << true << "a b c"
                                                   << "a"
                                                   << "";
        // Without a cursor, any step selects the first file.
        QTest::newRow("no cursor selects the first file") << ""
                                                          << ""
                                                          << "" << 5 << false << "a"
                                                          << "a"
                                                          << "";
        // Without a cursor, extend is ignored: e is dropped and only a is selected.
        QTest::newRow("no cursor does not extend") << "e"
                                                   << ""
                                                   << "" << -1 << true << "a"
                                                   << "a"
                                                   << "";
        // A cursor that is not in the list is treated as no cursor, so a is selected and the path
        // "gone" is dropped.
        QTest::newRow("cursor no longer listed selects the first file") << "gone"
                                                                        << "gone"
                                                                        << "" << 1 << true << "a"
                                                                        << "a"
                                                                        << "";
        // An open preview moves along with the cursor.
        QTest::newRow("open preview follows") << "b"
                                              << "b"
                                              << "b" << 1 << false << "c"
                                              << "c"
                                              << "c";
    }
    void arrows()
    {
        QFETCH(QString, selected);
        QFETCH(QString, cursor);
        QFETCH(QString, preview);
        QFETCH(int, step);
        QFETCH(bool, extend);
        QFETCH(QString, expected);
        QFETCH(QString, expectedCursor);
        QFETCH(QString, expectedPreview);
        const auto moved = moveCursor(
            twelveFiles(), {paths(selected), pathOf(cursor), urlOf(preview)}, step, extend);
        // Every row has files, so each row expects a move to be returned.
        QVERIFY(moved);
        QCOMPARE(moved->state.selection, paths(expected));
        QCOMPARE(moved->state.cursor, pathOf(expectedCursor));
        // The returned path is the new cursor's path.
        QCOMPARE(moved->path, *pathOf(expectedCursor));
        QCOMPARE(moved->state.previewURL, urlOf(expectedPreview));
    }

    // An empty list gives no move, even with a cursor and a selection.
    void arrowWithoutFiles() { QVERIFY(!moveCursor({}, {paths("a"), pathOf("a"), {}}, 1, false)); }

    void previewTarget_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QString>("expected");
        // A selected cursor is the target, even when other selected files come before it in the
        // list.
        QTest::newRow("cursor among several selected") << "a f k"
                                                       << "k"
                                                       << "k";
        // The cursor b is not selected, so the target is f, the first selected file in list order,
        // rather than k.
        QTest::newRow("cursor not selected: first selected in list order") << "k f"
                                                                           << "b"
                                                                           << "f";
        // With nothing selected, the first listed file is the target.
        QTest::newRow("nothing selected: first listed") << ""
                                                        << ""
                                                        << "a";
        // A selected path outside the list is still returned as the target.
        QTest::newRow("selected file of another list") << "zzz"
                                                       << ""
                                                       << "zzz";
    }
    void previewTarget()
    {
        QFETCH(QString, selected);
        QFETCH(QString, cursor);
        QFETCH(QString, expected);
        QCOMPARE(ambrel::previewTarget(twelveFiles(), paths(selected), pathOf(cursor)),
            pathOf(expected));
        // An empty list, with nothing selected and no cursor, gives no target.
        QVERIFY(!ambrel::previewTarget({}, {}, std::nullopt));
    }

    void keyboardMenu_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<int>("expected"); // -1: no menu
        // The menu opens at the selected cursor, f at index 5.
        QTest::newRow("cursor among several selected") << "b f k"
                                                       << "f" << 5;
        // The cursor a is not selected, so it gives way to c at index 2, the first selected file
        // in list order.
        QTest::newRow("cursor not selected: first selected in list order") << "k c"
                                                                           << "a" << 2;
        QTest::newRow("selected elsewhere, no cursor") << "h"
                                                       << "" << 7;
        // The cursor "gone" is not listed, so the menu opens at j, index 9, the first listed
        // selected file.
        QTest::newRow("selected cursor no longer listed") << "gone j"
                                                          << "gone" << 9;
        // With nothing selected there is no menu, even with a cursor.
        QTest::newRow("nothing selected") << ""
                                          << "c" << -1;
        // If every selected path is missing from the list, there is no menu.
        QTest::newRow("only files of another list selected") << "zzz"
                                                             << "zzz" << -1;
    }
    void keyboardMenu()
    {
        QFETCH(QString, selected);
        QFETCH(QString, cursor);
        QFETCH(int, expected);
        const auto index = keyboardMenuIndex(twelveFiles(), paths(selected), pathOf(cursor));
        QCOMPARE(index ? static_cast<int>(*index) : -1, expected);
        // An empty list gives no menu, whatever the selection and the cursor are.
        QVERIFY(!keyboardMenuIndex({}, paths(selected), pathOf(cursor)));
    }

    void menuPaths_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("expected");
        // A right-click outside the selection acts on the clicked file alone.
        QTest::newRow("outside the selection") << "a b c"
                                               << "e"
                                               << "e";
        // A right-click inside the selection acts on all of the selection.
        QTest::newRow("inside a selection of three") << "a b c"
                                                     << "b"
                                                     << "a b c";
        // With nothing selected, the clicked file alone is used.
        QTest::newRow("nothing selected") << ""
                                          << "e"
                                          << "e";
    }
    void menuPaths()
    {
        QFETCH(QString, selected);
        QFETCH(QString, clicked);
        QFETCH(QString, expected);
        QCOMPARE(ambrel::menuPaths(paths(selected), *pathOf(clicked)), paths(expected));
    }
};

QTEST_GUILESS_MAIN(FileGridTest)
#include "FileGridTest.moc"
