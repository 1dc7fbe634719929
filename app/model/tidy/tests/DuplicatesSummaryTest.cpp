/*
 * Checks the text and state helpers behind the duplicates view: the summary line, which content
 * the view shows, the progress bar, the keep hint, the sections with their buttons, keep choices
 * and the texts on each copy card. Each test builds a TidyState through the local state() helper
 * from the fixture's compact notation, changes it where a row asks (drops the report, marks a
 * search, moves copies), and compares one helper's output with the English text expected. Data
 * functions hold the rows; the matching slot of the same name without "_data" runs once per row.
 */
#include "app/model/tidy/DuplicatesSummary.h"

#include "app/model/text/FileDisplay.h"
#include "app/model/tidy/tests/TidyFixtureNotation.h"

#include <QtTest>

#include <set>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Identical groups from `identical` ("g<n>"), look-alike groups from `lookAlikes` ("l<n>"), and
// keep choices "g1=2 l0=1" (the copy index chosen; "g1=x" names a path outside the group, as a
// choice left behind by a moved file would). `sizes` gives copies other sizes: "l0-1=40000".
TidyState state(const QString& identical, const QString& lookAlikes, const QString& keep = {},
    const QString& sizes = {})
{
    // A fresh TidyState holds no keep choices, so each row starts from the suggested copies unless
    // `keep` names others.
    TidyState tidy;
    // Identical groups take the fixture's default prefix and look-alike groups the "l" prefix, so
    // their copies are named like g0-1 and l0-1 and can be told apart in `sizes`, `keep` and moved
    // paths.
    DuplicateReport report {groupsOf(identical, DuplicateGroup::Kind::identical),
        groupsOf(lookAlikes, DuplicateGroup::Kind::lookAlike, "l")};
    // Sizes are applied while the report is still a local, before it is moved into the state; an
    // entry such as "l0-1=40000" sets the size of every copy whose name matches exactly, and a
    // name that matches no copy changes nothing.
    for (const QString& size : sizes.split(' ', Qt::SkipEmptyParts)) {
        const std::string name = size.section('=', 0, 0).toStdString();
        // Both lists are searched, so one `sizes` string can resize identical and look-alike
        // copies in the same row.
        for (auto* groups : {&report.identical, &report.lookAlikes}) {
            for (DuplicateGroup& group : *groups) {
                for (FileRecord& file : group.files) {
                    if (file.name == name)
                        file.size = size.section('=', 1).toLongLong();
                }
            }
        }
    }
    tidy.duplicates = std::move(report);
    // Each choice is stored under its group id as a full path built the same way as the test's
    // moved paths, so "g1=2" stores the path of copy g1-2.
    for (const QString& choice : keep.split(' ', Qt::SkipEmptyParts)) {
        const std::string id = choice.section('=', 0, 0).toStdString();
        const QString copy = choice.section('=', 1);
        // "x" stores a path that belongs to no group, which the rows use to check that a stale
        // choice falls back to the suggested copy.
        tidy.keep[id] = copy == "x" ? std::string("/elsewhere/moved")
                                    : "/home/ann/" + id + "-" + copy.toStdString();
    }
    return tidy;
}

} // namespace

// Each pair of slots named x_data and x is one data-driven test; Q_OBJECT lets QtTest find the
// private slots through the meta-object.
class DuplicatesSummaryTest : public QObject {
    Q_OBJECT

private slots:
    // Fixes the default locale so sizes and counts come out in the English forms the expected
    // strings are written in, whatever locale the machine has.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // "-" stands for no report.
    void summary_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("identical");
        QTest::addColumn<QString>("lookAlikes");
        QTest::addColumn<QString>("keep");
        QTest::addColumn<QString>("summary");

        // With no report, the readiness flag alone picks the text: comparing while ready, waiting
        // while the index is not.
        QTest::newRow("no report, index ready") << true << "-"
                                                << ""
                                                << ""
                                                << "Comparing files…";
        QTest::newRow("no report, index not ready") << false << "-"
                                                    << ""
                                                    << ""
                                                    << "Waiting for the index";
        // An older report is still summarised while the index is not ready: one group of two
        // copies gives one extra copy.
        QTest::newRow("a report while scanning again")
            << false << "2"
            << ""
            << ""
            << "1 group \u00B7 1 extra copy \u00B7 1 KB to free";
        // A report with both lists empty reads "Nothing to remove" rather than zero counts.
        QTest::newRow("both lists empty") << true << ""
                                          << ""
                                          << ""
                                          << "Nothing to remove";
        // The look-alike part: its groups and what their section would move.
        QTest::newRow("only look-alikes") << true << ""
                                          << "2 2"
                                          << ""
                                          << "2 look-alike groups \u00B7 3 KB";
        QTest::newRow("one look-alike group") << true << ""
                                              << "3"
                                              << ""
                                              << "1 look-alike group \u00B7 2 KB";
        // Extra copies add up across groups: groups of 2 and 3 copies give 1 + 2 = 3 extra copies;
        // the look-alike part is appended after the identical part, with its own size.
        QTest::newRow("identical and look-alikes")
            << true << "2 3"
            << "2"
            << ""
            << "2 groups \u00B7 3 extra copies \u00B7 5 KB to free \u00B7 1 look-alike group "
               "\u00B7 1 KB";
        // g1 holds 2000, 2001 and 2002 bytes: keeping the largest frees 4,001 instead of 4,003.
        QTest::newRow("another copy kept") << true << "2 3"
                                           << ""
                                           << "g1=2"
                                           << "2 groups \u00B7 3 extra copies \u00B7 5 KB to free";
        // Keeping copy 1 of a two-copy group still leaves one extra copy to free, and the size
        // shown follows the copy that is left over.
        QTest::newRow("keeping the smallest of big copies")
            << true << "2"
            << ""
            << "g0=1"
            << "1 group \u00B7 1 extra copy \u00B7 1 KB to free";
        // A choice pointing outside the group yields the same line as having no choice at all.
        QTest::newRow("a stale choice falls back to the suggested copy")
            << true << "2"
            << ""
            << "g0=x"
            << "1 group \u00B7 1 extra copy \u00B7 1 KB to free";
    }

    // A "-" in the identical column builds an empty report and then resets it, so the row checks
    // the text for no report at all.
    void summary()
    {
        QFETCH(bool, ready);
        QFETCH(QString, identical);
        QFETCH(QString, lookAlikes);
        QFETCH(QString, keep);
        QFETCH(QString, summary);

        TidyState tidy = state(identical == "-" ? "" : identical, lookAlikes, keep);
        if (identical == "-")
            tidy.duplicates.reset();
        QCOMPARE(duplicatesSummary(ready, tidy), summary);
    }

    // The line follows keep choices, and the moves that took copies out of the report (as a
    // landed move forgets their paths), in either part: never a part for a list not shown.
    void summaryFollowsChoicesAndMoves_data()
    {
        QTest::addColumn<QString>("identical");
        QTest::addColumn<QString>("lookAlikes");
        QTest::addColumn<QString>("sizes");
        QTest::addColumn<QString>("keep");
        QTest::addColumn<QString>("moved"); // copies by name
        QTest::addColumn<QString>("summary");

        // With no choices, the suggested copy g0-0 is kept, so the resized g0-1 (300,000 bytes)
        // and l0-1 (40,000 bytes) are what the two parts would free.
        QTest::newRow("the suggested copies kept")
            << "2"
            << "2"
            << "g0-1=300000 l0-1=40000"
            << ""
            << ""
            << "1 group \u00B7 1 extra copy \u00B7 300 KB to free \u00B7 1 look-alike group "
               "\u00B7 40 KB";
        // Keeping copy 1 in each group keeps the big copies, so only the default-sized g0-0 and
        // l0-0 are left to free and both parts drop to 1 KB.
        QTest::newRow("other copies kept in both parts")
            << "2"
            << "2"
            << "g0-1=300000 l0-1=40000"
            << "g0=1 l0=1"
            << ""
            << "1 group \u00B7 1 extra copy \u00B7 1 KB to free \u00B7 1 look-alike group "
               "\u00B7 1 KB";
        // Keeping l0-2 leaves l0-0 (90,000 bytes) and the default-sized l0-1 to move, which
        // together round to 91 KB.
        QTest::newRow("another look-alike kept, no identical group")
            << ""
            << "3"
            << "l0-0=90000"
            << "l0=2"
            << ""
            << "1 look-alike group \u00B7 91 KB";
        // Once g0-1 is moved its group has one copy left, so the identical part disappears instead
        // of showing zero groups.
        QTest::newRow("the identical copies moved: the look-alikes are left")
            << "2"
            << "2"
            << "l0-1=96000"
            << ""
            << "g0-1"
            << "1 look-alike group \u00B7 96 KB";
        QTest::newRow("the look-alikes moved: the identical groups are left")
            << "2 2"
            << "2"
            << ""
            << ""
            << "l0-1"
            << "2 groups \u00B7 2 extra copies \u00B7 3 KB to free";
        // A three-copy group that loses one copy still has two, so both look-alike groups remain
        // in the count.
        QTest::newRow("one of three look-alikes moved") << ""
                                                        << "3 2"
                                                        << ""
                                                        << ""
                                                        << "l0-2"
                                                        << "2 look-alike groups \u00B7 3 KB";
        // Moving the extra copy of every group empties both parts, which reads the same as an
        // empty report.
        QTest::newRow("everything moved") << "2"
                                          << "2"
                                          << ""
                                          << ""
                                          << "g0-1 l0-1"
                                          << "Nothing to remove";
    }

    void summaryFollowsChoicesAndMoves()
    {
        QFETCH(QString, identical);
        QFETCH(QString, lookAlikes);
        QFETCH(QString, sizes);
        QFETCH(QString, keep);
        QFETCH(QString, moved);
        QFETCH(QString, summary);

        TidyState tidy = state(identical, lookAlikes, keep, sizes);
        // Moved copies are named as the full paths the state() helper builds, so they match the
        // stored copies exactly.
        std::set<std::string> paths;
        for (const QString& name : moved.split(' ', Qt::SkipEmptyParts))
            paths.insert("/home/ann/" + name.toStdString());
        // Paths are dropped from the report the way a completed move would drop them, before the
        // summary is computed from what is left.
        tidy.removePaths(paths);
        QCOMPARE(duplicatesSummary(true, tidy), summary);
    }

    void content_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("report");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<int>("content");

        using C = DuplicatesContent;
        // When the index is not ready the view shows indexing even though a report exists.
        QTest::newRow("not ready, whatever the report")
            << false << true << false << int(C::indexing);
        QTest::newRow("first search runs") << true << false << true << int(C::progress);
        QTest::newRow("no report, no search") << true << false << false << int(C::nothing);
        // A running search does not hide an existing report; progress is shown only for a search
        // that has no report yet.
        QTest::newRow("a search runs again: the report stays")
            << true << true << true << int(C::report);
    }

    void content()
    {
        QFETCH(bool, ready);
        QFETCH(bool, report);
        QFETCH(bool, searching);
        QFETCH(int, content);

        // The report holds one two-copy group; each row resets it or adds progress to reach the
        // case under test.
        TidyState tidy = state("2", "");
        if (!report)
            tidy.duplicates.reset();
        if (searching)
            tidy.duplicateProgress = TidyState::Progress {3, 0};
        QCOMPARE(int(duplicatesContent(ready, tidy)), content);
        // A zero total is shown as a maximum of 1, so {3, 0} gives (3, 1); a known total of 8 is
        // passed through unchanged.
        QCOMPARE(duplicatesProgressBar({3, 0}), std::make_pair(std::int64_t(3), std::int64_t(1)));
        QCOMPARE(duplicatesProgressBar({3, 8}), std::make_pair(std::int64_t(3), std::int64_t(8)));
    }

    // The bar shows real progress while the counts tell some; an empty or full bar would stand
    // still while the search runs.
    void progressBusy_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("busy");
        // Busy whenever the counts cannot place the bar between empty and full: a total of zero,
        // or done that has reached or passed the total.
        QTest::newRow("nothing counted yet") << 0 << 0 << true;
        QTest::newRow("part way") << 3 << 8 << false;
        // Eight of eight compared is busy too, because a full bar would stand still while the
        // search finishes.
        QTest::newRow("every counted file compared") << 8 << 8 << true;
        QTest::newRow("more compared than counted") << 3 << 0 << true;
    }
    void progressBusy()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(bool, busy);
        QCOMPARE(duplicatesProgressIsBusy({done, total}), busy);
    }

    // The line on keeping another copy shows only over groups to choose in.
    void keepHint_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("identical");
        QTest::addColumn<QString>("lookAlikes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("identical groups") << true << "2"
                                          << "" << true;
        QTest::newRow("look-alikes only") << true << ""
                                          << "2" << true;
        QTest::newRow("no duplicates") << true << ""
                                       << "" << false;
        QTest::newRow("no report yet") << true << "-"
                                       << "" << false;
        // While indexing, groups exist but are not shown, so the hint stays hidden.
        QTest::newRow("indexing: no groups shown") << false << "2"
                                                   << "" << false;
    }
    void keepHint()
    {
        QFETCH(bool, ready);
        QFETCH(QString, identical);
        QFETCH(QString, lookAlikes);
        QFETCH(bool, shown);
        TidyState tidy = state(identical == "-" ? "" : identical, lookAlikes);
        if (identical == "-")
            tidy.duplicates.reset();
        QCOMPARE(duplicatesShowKeepHint(ready, tidy), shown);
    }

    // The sections, their buttons and exactly the copies each would move: never a group's kept
    // copy, so never every copy of a file.
    void sections_data()
    {
        QTest::addColumn<QString>("identical");
        QTest::addColumn<QString>("lookAlikes");
        QTest::addColumn<QString>("keep");
        QTest::addColumn<QString>("sections"); // "title: button: copies" joined by " | "

        // The suggested copy is index 0, so with no choices each two-copy group moves copy 1; the
        // identical section comes first, joined to the look-alike section by " | ".
        QTest::newRow("both") << "2"
                              << "2"
                              << ""
                              << "Identical Files: Move Extra Copies to Trash (1 KB): g0-1 | "
                                 "Look-alike Photos: Move Look-alikes to Trash (1 KB): l0-1";
        // Keeping g0-1 in a three-copy group moves the other two, g0-0 and g0-2.
        QTest::newRow("another identical copy kept")
            << "3"
            << "2"
            << "g0=1"
            << "Identical Files: Move Extra Copies to Trash (2 KB): g0-0 g0-2 | "
               "Look-alike Photos: Move Look-alikes to Trash (1 KB): l0-1";
        // A choice in l1 changes only the look-alike button and its copies; the identical section
        // stays as it would without it.
        QTest::newRow("a look-alike choice changes only its button")
            << "3"
            << "2 2"
            << "l1=1"
            << "Identical Files: Move Extra Copies to Trash (2 KB): g0-1 g0-2 | "
               "Look-alike Photos: Move Look-alikes to Trash (3 KB): l0-1 l1-0";
        // Choices pointing outside their groups are ignored, so copy 1 of each group is moved as
        // if nothing were chosen.
        QTest::newRow("a stale choice keeps the suggested copy")
            << "2 2"
            << ""
            << "g0=x g1=x"
            << "Identical Files: Move Extra Copies to Trash (3 KB): g0-1 g1-1";
        QTest::newRow("only look-alikes")
            << ""
            << "2"
            << ""
            << "Look-alike Photos: Move Look-alikes to Trash (1 KB): l0-1";
        QTest::newRow("no groups") << ""
                                   << ""
                                   << ""
                                   << "";
    }

    void sections()
    {
        QFETCH(QString, identical);
        QFETCH(QString, lookAlikes);
        QFETCH(QString, keep);
        QFETCH(QString, sections);

        const TidyState tidy = state(identical, lookAlikes, keep);
        QStringList shown;
        // Sections appear only for lists that have groups, so the "no groups" row produces an
        // empty joined string.
        for (const DuplicateSection& section : duplicateSections(tidy)) {
            shown << section.title + ": " + section.buttonTitle + ": "
                    + namesOf(sectionFilesToRemove(tidy, section.kind));
            // Only the look-alike section carries an explanation; the identical section's must be
            // empty.
            QCOMPARE(
                section.explanation.isEmpty(), section.kind == DuplicateGroup::Kind::identical);
            // For every group shown, exactly one copy must match keptPath, stale choices included,
            // so a section never moves all copies of a file.
            for (const DuplicateGroup& group : sectionGroups(tidy, section.kind)) {
                int kept = 0;
                for (const FileRecord& file : group.files)
                    kept += file.path == tidy.keptPath(group) ? 1 : 0;
                QCOMPARE(kept, 1);
            }
        }
        QCOMPARE(shown.join(" | "), sections);
    }

    // A click on a card: the suggested copy leaves no entry, another copy is stored, a path
    // outside the group changes nothing.
    void keepChoice_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("header");

        QTest::newRow("another copy") << ""
                                      << "/home/ann/g0-2"
                                      << "/home/ann/g0-2"
                                      << "3 copies \u00B7 2 KB to free";
        QTest::newRow("the suggested copy again") << "/home/ann/g0-2"
                                                  << "/home/ann/g0-0"
                                                  << ""
                                                  << "3 copies \u00B7 2 KB to free";
        QTest::newRow("the copy already kept") << "/home/ann/g0-1"
                                               << "/home/ann/g0-1"
                                               << "/home/ann/g0-1"
                                               << "3 copies \u00B7 2 KB to free";
        QTest::newRow("not a member") << "/home/ann/g0-1"
                                      << "/elsewhere/x"
                                      << "/home/ann/g0-1"
                                      << "3 copies \u00B7 2 KB to free";
    }

    void keepChoice()
    {
        QFETCH(QString, before);
        QFETCH(QString, chosen);
        QFETCH(QString, after);
        QFETCH(QString, header);

        // One three-copy group, g0-0 to g0-2; `before` optionally stores a choice for it first.
        TidyState tidy = state("3", "");
        if (!before.isEmpty())
            tidy.keep["g0"] = before.toStdString();
        // The group is copied out of the report before the call, so the header below is computed
        // for the same group whatever the choice changed.
        const DuplicateGroup group = tidy.duplicates->identical.front();
        // Choosing the suggested copy erases the entry, another member overwrites it, and a path
        // outside the group leaves the map as it was.
        recordKeepChoice(tidy, group, chosen.toStdString());
        const auto entry = tidy.keep.find("g0");
        QCOMPARE(
            entry == tidy.keep.end() ? QString() : QString::fromStdString(entry->second), after);
        // The map never holds more than this group's one entry, and holds none when the suggested
        // copy is kept.
        QCOMPARE(tidy.keep.size(), after.isEmpty() ? std::size_t(0) : std::size_t(1));
        // The header for a three-copy group reads the same in every row, whichever copy is kept.
        QCOMPARE(groupHeaderDetail(tidy, group), header);
    }

    void copyTexts_data()
    {
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QVariant>("height");
        QTest::addColumn<QString>("pixels");

        // The pixel part appears only when both sides are known and ends with its own separator,
        // so it can be prefixed to the rest.
        QTest::newRow("both sides known")
            << QVariant(4032) << QVariant(3024) << "4032\u00D73024 \u00B7 ";
        QTest::newRow("no pixel size") << QVariant() << QVariant() << "";
        // A width without a height gives no pixel part at all.
        QTest::newRow("only the width") << QVariant(800) << QVariant() << "";
    }

    void copyTexts()
    {
        QFETCH(QVariant, width);
        QFETCH(QVariant, height);
        QFETCH(QString, pixels);

        // The file sits under the home folder so the accessible label can shorten its folder to
        // "~/Pictures".
        FileRecord file = sized("photo.jpg", 2'100'000);
        file.path = QDir::homePath().toStdString() + "/Pictures/photo.jpg";
        if (width.isValid())
            file.pixelWidth = width.toLongLong();
        if (height.isValid())
            file.pixelHeight = height.toLongLong();
        // The parts keep their words together: a narrow card wraps between parts only.
        const QString details = copyDetailsText(file);
        QCOMPARE(
            details, pixels + "2.1\u00A0MB \u00B7 " + dateText(file).replace(' ', QChar(0x00A0)));
        // Ordinary spaces appear only on either side of each "·" separator, two per separator; the
        // spaces inside the size and date are non-breaking, so a narrow card wraps only between
        // parts.
        QCOMPARE(details.count(' '), 2 * details.count(QChar(0x00B7)));
        // The spoken label uses ordinary spaces and leaves out the date, unlike the visible
        // details text.
        QCOMPARE(copyAccessibleLabel(file), QString("photo.jpg, ~/Pictures, 2.1 MB"));
        QCOMPARE(keepBadgeText(true), QString("Keep"));
        QCOMPARE(keepBadgeText(false), QString("Trash"));
    }

    // Copies named by their paths under the home folder, "|"-separated; the names shown, "-"
    // for none.
    void copyNamesShown_data()
    {
        QTest::addColumn<QString>("paths");
        QTest::addColumn<QString>("shown");

        // A copy's name is shown only when another copy in the group shares its folder; copies
        // each in their own folder show none.
        QTest::newRow("every copy in its own folder") << "Documents/a.txt|Downloads/a.txt"
                                                      << "-|-";
        QTest::newRow("two copies in one folder") << "Documents/report.pdf|Documents/report (1).pdf"
                                                  << "report.pdf|report (1).pdf";
        QTest::newRow("two of three share a folder")
            << "Downloads/x.zip|Documents/x.zip|Downloads/x copy.zip"
            << "x.zip|-|x copy.zip";
        // Folder names are compared with case kept, so "Photos" and "photos" count as different
        // folders.
        QTest::newRow("same name, folders differing in case") << "Photos/p.jpg|photos/p.jpg"
                                                              << "-|-";
        // A folder nested inside another is still a different folder, so neither name is shown.
        QTest::newRow("a folder inside the other") << "a/b.txt|a/a/b.txt"
                                                   << "-|-";
        // Two files directly in the home folder share it, so both names are shown.
        QTest::newRow("the home folder itself twice") << "one.txt|two.txt"
                                                      << "one.txt|two.txt";
    }

    void copyNamesShown()
    {
        QFETCH(QString, paths);
        QFETCH(QString, shown);

        DuplicateGroup group;
        // Rows are split on "|" rather than spaces because file names such as "report (1).pdf"
        // contain spaces.
        for (const QString& relative : paths.split('|')) {
            // Each copy's file name is the last path part, and its size is the same small value
            // for all, so only the paths differ.
            FileRecord file = sized(relative.section('/', -1).toStdString(), 10);
            file.path = QDir::homePath().toStdString() + "/" + relative.toStdString();
            group.files.push_back(file);
        }
        QStringList names;
        // copyNamesShown gives one entry per copy in group order; an empty entry means no name,
        // written here as "-".
        for (const QString& name : ambrel::copyNamesShown(group))
            names << (name.isEmpty() ? QString("-") : name);
        QCOMPARE(names.join('|'), shown);
    }
};

// Runs the tests without a GUI application object; the moc include supplies the meta-object code
// for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(DuplicatesSummaryTest)
#include "DuplicatesSummaryTest.moc"
