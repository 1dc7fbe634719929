/*
 * Tests TidyState, which holds a clean-up report, a duplicate report and the user's keep choices.
 * The reports are written in a short text notation, which the helpers parse into reports and print
 * back. The tests remove paths and check how cards, groups and choices shrink, and resolve which
 * copy of each group is kept. They also ask whether the reports list given paths and sum the bytes
 * that removing duplicates would free. Finally they check SharedDuplicateReport, which shares one
 * report between copies of the state, gives a changed holder a report of its own, and serves a
 * noted change only for the exact report object it was worked out from.
 */
#include "app/model/TidyState.h"

#include <QtTest>

using namespace ambrel;

// Reports are written in a short notation so each row shows the whole before and after:
//   clean-up cards  "installers:a b|screenshots:c"
//   duplicate groups "g1[a]:a b c|g2[d]:d e" (id, suggested keep in brackets, members in order)
//   keep choices    "g1=b g2=e"
// Paths are single names; each file's size is its name's length.

namespace {

// Each file's size is the length of its name, so byte sums in the tables can be read off the
// names: "ccc" weighs 3.
FileRecord file(const std::string& path)
{
    FileRecord record;
    record.path = path;
    record.name = path;
    record.size = std::int64_t(path.size());
    return record;
}

// Skipping empty parts makes an empty string give no items, so "" in a table stands for an empty
// report, set or choice list.
QStringList split(const QString& text, QChar separator)
{
    return text.split(separator, Qt::SkipEmptyParts);
}

// Parses "kind:paths|kind:paths" into cards in the order written. Every item gets the reason
// Reason::taken(1), since the tests look only at paths. Each kind must be a raw value that
// kindFromRawValue accepts, as its result is dereferenced without a check.
CleanupReport cards(const QString& text)
{
    CleanupReport report;
    for (const QString& card : split(text, '|')) {
        const QStringList parts = card.split(':');
        CleanupCard made {*CleanupCard::kindFromRawValue(parts[0].toStdString()), {}};
        for (const QString& path : split(parts[1], ' '))
            made.items.push_back({file(path.toStdString()), CleanupItem::Reason::taken(1)});
        report.cards.push_back(made);
    }
    return report;
}

// The inverse of cards: prints each card's kind raw value and its paths, so a whole report
// compares as one string. An empty report prints as "".
QString cardsText(const CleanupReport& report)
{
    QStringList result;
    for (const CleanupCard& card : report.cards) {
        QStringList paths;
        for (const CleanupItem& item : card.items)
            paths << QString::fromStdString(item.file.path);
        result << QString::fromUtf8(CleanupCard::rawValue(card.kind)) + ':' + paths.join(' ');
    }
    return result.join('|');
}

// Parses "id[keep]:members" groups of one kind. The fields are filled in the order id, kind,
// files, suggested keep. The id and the keep must be word characters, and the members keep their
// written order.
std::vector<DuplicateGroup> groups(const QString& text, DuplicateGroup::Kind kind)
{
    std::vector<DuplicateGroup> result;
    for (const QString& group : split(text, '|')) {
        // The pattern is static, so it is compiled once and reused for every group of every call.
        static const QRegularExpression form(R"(^(\w+)\[(\w+)\]:(.*)$)");
        const auto match = form.match(group);
        Q_ASSERT(match.hasMatch());
        DuplicateGroup made {
            match.captured(1).toStdString(), kind, {}, match.captured(2).toStdString()};
        for (const QString& path : split(match.captured(3), ' '))
            made.files.push_back(file(path.toStdString()));
        result.push_back(made);
    }
    return result;
}

// Prints groups back in the same notation, so ids, suggested keeps and member order are all
// checked by one string compare.
QString groupsText(const std::vector<DuplicateGroup>& groups)
{
    QStringList result;
    for (const DuplicateGroup& group : groups) {
        QStringList paths;
        for (const FileRecord& member : group.files)
            paths << QString::fromStdString(member.path);
        result << QString::fromStdString(group.id) + '['
                + QString::fromStdString(group.suggestedKeep) + "]:" + paths.join(' ');
    }
    return result.join('|');
}

// Parses "group=path" pairs into the keep map; a later pair for the same group overwrites an
// earlier one.
std::map<std::string, std::string> keepChoices(const QString& text)
{
    std::map<std::string, std::string> result;
    for (const QString& choice : split(text, ' ')) {
        const QStringList parts = choice.split('=');
        result[parts[0].toStdString()] = parts[1].toStdString();
    }
    return result;
}

// std::map iterates by key, so choices print sorted by group id, whatever order they were written
// in.
QString keepText(const std::map<std::string, std::string>& keep)
{
    QStringList result;
    for (const auto& choice : keep)
        result << QString::fromStdString(choice.first + "=" + choice.second);
    return result.join(' ');
}

// Removed paths go in as a set, so order and repeats in a table do not matter.
std::set<std::string> pathSet(const QString& text)
{
    std::set<std::string> result;
    for (const QString& path : split(text, ' '))
        result.insert(path.toStdString());
    return result;
}

// Keeps the order in which filesToRemove returns the records, since the tables check that order.
QStringList paths(const std::vector<FileRecord>& records)
{
    QStringList result;
    for (const FileRecord& record : records)
        result << QString::fromStdString(record.path);
    return result;
}

} // namespace

class TidyStateTest : public QObject {
    Q_OBJECT

private slots:
    void startsStaleAndEmpty();
    void removePaths_data();
    void removePaths();
    void removePathsWithoutReports();
    void keptPath_data();
    void keptPath();
    void reportsListPaths_data();
    void reportsListPaths();
    void duplicateBytes_data();
    void duplicateBytes();
    void aChangedReportIsAReportOfItsOwn();
    void noteChangeFrom_data();
    void noteChangeFrom();
    void aChangeHoldsOnlyFromItsVeryReport();
};

// A fresh state holds no reports, no progress and no choices, and both of its reports are marked
// stale.
void TidyStateTest::startsStaleAndEmpty()
{
    const TidyState state;
    QVERIFY(!state.cleanup && !state.duplicates && !state.duplicateProgress);
    QVERIFY(!state.isAnalyzingCleanup);
    QVERIFY(state.cleanupIsStale && state.duplicatesAreStale);
    QVERIFY(!state.cleanupDate && !state.duplicatesDate);
    QVERIFY(state.keep.empty());
}

// Each row gives the reports and choices before, the removed paths, and everything after. The rows
// show these rules. A card with no items left goes. A group with fewer than two members goes. A
// group that loses its suggested keep suggests its first remaining member. A keep choice stays
// only while its group exists and its file is still a member.
void TidyStateTest::removePaths_data()
{
    QTest::addColumn<QString>("cleanup");
    QTest::addColumn<QString>("identical");
    QTest::addColumn<QString>("lookAlikes");
    QTest::addColumn<QString>("keep");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("cleanupAfter");
    QTest::addColumn<QString>("identicalAfter");
    QTest::addColumn<QString>("lookAlikesAfter");
    QTest::addColumn<QString>("keepAfter");

    // Cards keep their relative order: removing c empties screenshots, which goes, while videos
    // keeps e.
    QTest::newRow("an emptied card goes, the others keep their order")
        << "installers:a b|screenshots:c|videos:d e"
        << ""
        << ""
        << ""
        << "c d"
        << "installers:a b|videos:e"
        << ""
        << ""
        << "";
    // Removing a, g1's suggestion, leaves b and c, and b becomes the suggestion; g2 is untouched.
    QTest::newRow("a group keeps two members and its suggestion moves to the first left")
        << ""
        << "g1[a]:a b c|g2[d]:d e"
        << ""
        << ""
        << "a"
        << ""
        << "g1[b]:b c|g2[d]:d e"
        << ""
        << "";
    // g1 loses b and is left with a alone, so it goes; g2 loses e and keeps c and d.
    QTest::newRow("a group left with one member goes") << ""
                                                       << "g1[a]:a b|g2[c]:c d e"
                                                       << ""
                                                       << ""
                                                       << "b e"
                                                       << ""
                                                       << "g2[c]:c d"
                                                       << ""
                                                       << "";
    // Look-alike groups follow the same rules and keep their ids: lookA loses p and now suggests
    // q, while lookB is left with s alone and goes.
    QTest::newRow("look-alike groups too, ids unchanged") << ""
                                                          << ""
                                                          << "lookA[p]:p q r|lookB[s]:s t"
                                                          << ""
                                                          << "p t"
                                                          << ""
                                                          << ""
                                                          << "lookA[q]:q r"
                                                          << "";
    // Neither x nor y is in any report, so the whole state must equal the state before, which the
    // test checks for this row by its tag.
    QTest::newRow("paths no report holds change nothing") << "installers:a"
                                                          << "g1[b]:b c"
                                                          << "lookA[d]:d e"
                                                          << "g1=c"
                                                          << "x y"
                                                          << "installers:a"
                                                          << "g1[b]:b c"
                                                          << "lookA[d]:d e"
                                                          << "g1=c";
    // Removing c leaves the choice g1=b in place, because b is still a member.
    QTest::newRow("a choice whose file is still a member stays") << ""
                                                                 << "g1[a]:a b c"
                                                                 << ""
                                                                 << "g1=b"
                                                                 << "c"
                                                                 << ""
                                                                 << "g1[a]:a b"
                                                                 << ""
                                                                 << "g1=b";
    // The choice g1=c names the removed file, so it is dropped, and g1 falls back to its
    // suggestion a.
    QTest::newRow("a choice whose file went is dropped: the suggestion is kept") << ""
                                                                                 << "g1[a]:a b c"
                                                                                 << ""
                                                                                 << "g1=c"
                                                                                 << "c"
                                                                                 << ""
                                                                                 << "g1[a]:a b"
                                                                                 << ""
                                                                                 << "";
    // g1 and lookA each shrink to one member and go, taking their choices with them; g2 keeps its
    // choice d.
    QTest::newRow("choices of groups that went are dropped") << ""
                                                             << "g1[a]:a b|g2[c]:c d"
                                                             << "lookA[p]:p q"
                                                             << "g1=b g2=d lookA=q"
                                                             << "a q"
                                                             << ""
                                                             << "g2[c]:c d"
                                                             << ""
                                                             << "g2=d";
    // One path leaves every place it is listed: the downloads card and group g1, whose suggestion
    // moves from a to b.
    QTest::newRow("a file in a card and a group leaves both") << "downloads:a z"
                                                              << "g1[a]:a b c"
                                                              << ""
                                                              << ""
                                                              << "a"
                                                              << "downloads:z"
                                                              << "g1[b]:b c"
                                                              << ""
                                                              << "";
}

void TidyStateTest::removePaths()
{
    QFETCH(QString, cleanup);
    QFETCH(QString, identical);
    QFETCH(QString, lookAlikes);
    QFETCH(QString, keep);
    QFETCH(QString, removed);

    // The flags, dates and progress get distinct values, so a removal that changed any of them
    // would show in the comparisons below.
    TidyState state;
    state.cleanup = cards(cleanup);
    state.duplicates = DuplicateReport {groups(identical, DuplicateGroup::Kind::identical),
        groups(lookAlikes, DuplicateGroup::Kind::lookAlike)};
    state.keep = keepChoices(keep);
    state.cleanupIsStale = false;
    // The two staleness flags differ, so a removal that swapped or reset them would be caught.
    state.duplicatesAreStale = true;
    state.cleanupDate = 100;
    state.duplicatesDate = 200;
    state.duplicateProgress = TidyState::Progress {3, 9};
    const TidyState before = state;

    state.removePaths(pathSet(removed));

    // Both reports are dereferenced for every row, so removal must leave a report present even
    // when it ends up empty.
    QTEST(cardsText(*state.cleanup), "cleanupAfter");
    QTEST(groupsText(state.duplicates->identical), "identicalAfter");
    QTEST(groupsText(state.duplicates->lookAlikes), "lookAlikesAfter");
    QTEST(keepText(state.keep), "keepAfter");
    // Flags, dates and progress are not the removal's business.
    QCOMPARE(state.cleanupIsStale, before.cleanupIsStale);
    QCOMPARE(state.duplicatesAreStale, before.duplicatesAreStale);
    QCOMPARE(state.cleanupDate, before.cleanupDate);
    QCOMPARE(state.duplicatesDate, before.duplicatesDate);
    QCOMPARE(state.duplicateProgress, before.duplicateProgress);
    if (QTest::currentDataTag() == QLatin1String("paths no report holds change nothing"))
        QCOMPARE(state, before);
}

// With no reports at all, removal changes nothing, and the state still equals a fresh one.
void TidyStateTest::removePathsWithoutReports()
{
    TidyState state;
    state.removePaths(pathSet("a b"));
    QCOMPARE(state, TidyState());
}

// The report is g1[a]:a b c and g2[d]:d e. The kept path is g1's, and the removed paths are every
// group's members other than its kept one, taken group by group.
void TidyStateTest::keptPath_data()
{
    QTest::addColumn<QString>("keep");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QStringList>("removed");

    QTest::newRow("no choice: the suggestion") << ""
                                               << "a" << QStringList {"b", "c", "e"};
    // With g1=c and g2=e, g1 drops a and b and g2 drops d, so the removed paths are a b d.
    QTest::newRow("a member chosen") << "g1=c g2=e"
                                     << "c" << QStringList {"a", "b", "d"};
    QTest::newRow("a choice that is no member falls back to the suggestion")
        << "g1=gone"
        << "a" << QStringList {"b", "c", "e"};
    // d belongs to g2, so naming it for g1 is no valid choice, and g1 keeps its suggestion a. g2
    // has no choice and keeps d, so the removed paths are b c e.
    QTest::newRow("a choice naming another group's file falls back too")
        << "g1=d"
        << "a" << QStringList {"b", "c", "e"};
}

void TidyStateTest::keptPath()
{
    QFETCH(QString, keep);
    TidyState state;
    state.keep = keepChoices(keep);
    const auto report = groups("g1[a]:a b c|g2[d]:d e", DuplicateGroup::Kind::identical);
    QTEST(QString::fromStdString(state.keptPath(report[0])), "kept");
    QTEST(paths(state.filesToRemove(report)), "removed");
}

// The clean-up report is installers:a b|screenshots:c. The duplicate report has identical groups
// g1[a]:a d and g2[e]:e f and the look-alike group g3[g]:g h. A report lists the asked paths when
// any one of them is among its items or members.
void TidyStateTest::reportsListPaths_data()
{
    QTest::addColumn<QString>("paths");
    QTest::addColumn<bool>("cleanup");
    QTest::addColumn<bool>("duplicates");

    QTest::newRow("none") << "" << false << false;
    QTest::newRow("in no report") << "x y" << false << false;
    // One listed path is enough: x is in no report, but c is in the second card.
    QTest::newRow("a clean-up item of the second card") << "x c" << true << false;
    QTest::newRow("an identical copy") << "e" << false << true;
    QTest::newRow("a look-alike") << "x g" << false << true;
    QTest::newRow("in both") << "a" << true << true;
}

void TidyStateTest::reportsListPaths()
{
    QFETCH(QString, paths);
    std::vector<std::string> asked;
    for (const QString& path : split(paths, ' '))
        asked.push_back(path.toStdString());
    TidyState state;
    // Before any report exists, neither report lists anything, whatever paths are asked.
    QVERIFY(!state.cleanupLists(asked) && !state.duplicatesList(asked));
    state.cleanup = cards("installers:a b|screenshots:c");
    state.duplicates
        = DuplicateReport {groups("g1[a]:a d|g2[e]:e f", DuplicateGroup::Kind::identical),
            groups("g3[g]:g h", DuplicateGroup::Kind::lookAlike)};
    QTEST(state.cleanupLists(asked), "cleanup");
    QTEST(state.duplicatesList(asked), "duplicates");
}

// identicalBytes sums, over the identical groups, the sizes of the members not kept, and
// lookAlikeBytes does the same for g3[g]:g hh. With the suggestions kept, g1 keeps a and frees bb
// and ccc (2 + 3 = 5), g2 keeps d and frees ee (2), and g3 keeps g and frees hh (2).
void TidyStateTest::duplicateBytes_data()
{
    QTest::addColumn<QString>("identical");
    QTest::addColumn<QString>("keep");
    QTest::addColumn<qint64>("identicalBytes");
    QTest::addColumn<qint64>("lookAlikeBytes");

    // Sizes are the names' lengths; the look-alikes are "g3[g]:g hh".
    const QString report = "g1[a]:a bb ccc|g2[d]:d ee";
    QTest::newRow("suggested keeps") << report << "" << qint64(5 + 2) << qint64(2);
    // Keeping ccc frees a and bb instead (1 + 2 = 3), plus g2's 2.
    QTest::newRow("another copy kept") << report << "g1=ccc" << qint64(3 + 2) << qint64(2);
    QTest::newRow("a choice that is no member")
        << report << "g1=gone" << qint64(5 + 2) << qint64(2);
    // A choice for g9, which is absent from the report, changes no sum.
    QTest::newRow("a choice of a group the report does not hold")
        << report << "g9=x" << qint64(5 + 2) << qint64(2);
    // g3=hh frees g instead (1 byte), and g2=ee frees d (1 byte), so the identical sum becomes 5 +
    // 1.
    QTest::newRow("a look-alike kept") << report << "g3=hh g2=ee" << qint64(5 + 1) << qint64(1);
    // Both groups share the id g1, so the one choice g1=ee applies to each. The first group has no
    // member ee and keeps its suggestion a, freeing bb (2). The second keeps ee and frees d (1).
    QTest::newRow("two groups of one id, each with its kept copy")
        << "g1[a]:a bb|g1[d]:d ee"
        << "g1=ee" << qint64(2 + 1) << qint64(2);
}

void TidyStateTest::duplicateBytes()
{
    QFETCH(QString, identical);
    QFETCH(QString, keep);
    TidyState state;
    // With no duplicate report the sum is zero.
    QCOMPARE(state.duplicateBytes(DuplicateGroup::Kind::identical), std::int64_t(0));
    state.duplicates = DuplicateReport {groups(identical, DuplicateGroup::Kind::identical),
        groups("g3[g]:g hh", DuplicateGroup::Kind::lookAlike)};
    // The sums over the groups are worked out once per report; choices made later still count.
    state.duplicateBytes(DuplicateGroup::Kind::identical);
    // The sums were first read with no choices at all; this row's choices only take effect now.
    state.keep = keepChoices(keep);
    QTEST(qint64(state.duplicateBytes(DuplicateGroup::Kind::identical)), "identicalBytes");
    QTEST(qint64(state.duplicateBytes(DuplicateGroup::Kind::lookAlike)), "lookAlikeBytes");
}

// Copies of the state share one report. Changing it gives the changed state a report of its own,
// with sums of its own, while whoever holds the report as it was keeps it unchanged; a removal
// of paths it does not list leaves it as it is.
void TidyStateTest::aChangedReportIsAReportOfItsOwn()
{
    // The identical group g1 frees bb and ccc (5 bytes), and the look-alike group g3 frees hh (2
    // bytes).
    TidyState state;
    state.duplicates = DuplicateReport {groups("g1[a]:a bb ccc", DuplicateGroup::Kind::identical),
        groups("g3[g]:g hh", DuplicateGroup::Kind::lookAlike)};
    // The copy shares the very same report object, as the pointer compare below shows.
    const TidyState copy = state;
    const std::shared_ptr<const DuplicateReport> shown = state.duplicates.shared();
    QCOMPARE(copy.duplicates.shared(), shown);
    QCOMPARE(state.duplicateBytes(DuplicateGroup::Kind::identical), std::int64_t(5));

    // Removing paths the report does not list keeps the shared pointer, so the copy still sees the
    // same object.
    state.removePaths(pathSet("x y"));
    QCOMPARE(state.duplicates.shared(), shown);

    // Removing ccc changes the report, so the state gets a new one. g1 now frees only bb (2
    // bytes), while the shown report and the copy still hold ccc and 5 bytes.
    state.removePaths(pathSet("ccc"));
    QVERIFY(state.duplicates.shared() != shown);
    QCOMPARE(groupsText(shown->identical), QString("g1[a]:a bb ccc"));
    QCOMPARE(groupsText(state.duplicates->identical), QString("g1[a]:a bb"));
    QCOMPARE(state.duplicateBytes(DuplicateGroup::Kind::identical), std::int64_t(2));
    QCOMPARE(copy.duplicateBytes(DuplicateGroup::Kind::identical), std::int64_t(5));
    QVERIFY(!(state == copy));

    // A change through the report itself, with no other holder, gets sums of its own too.
    QCOMPARE(state.duplicateBytes(DuplicateGroup::Kind::lookAlike), std::int64_t(2));
    // The state alone holds this report now, and its look-alike sum was just read as 2. The write
    // through operator-> must still give a fresh sum: 0.
    state.duplicates->lookAlikes.clear();
    QCOMPARE(state.duplicateBytes(DuplicateGroup::Kind::lookAlike), std::int64_t(0));
}

// Where each earlier group went ("-": it went) and which later groups equal their earlier match,
// identical groups first; a group matches only a group of its kind. Nothing is noted when ids
// repeat within a kind, as rows could not be told apart by them.
void TidyStateTest::noteChangeFrom_data()
{
    // places has one entry per earlier group, identical groups first. Each entry is the index, in
    // the later report's combined list (identical first), of the later group with the same id and
    // kind, or - if there is none. unchanged has one entry per later group: 1 if it equals its
    // earlier match.
    QTest::addColumn<QString>("identicalBefore");
    QTest::addColumn<QString>("lookAlikesBefore");
    QTest::addColumn<QString>("identicalAfter");
    QTest::addColumn<QString>("lookAlikesAfter");
    QTest::addColumn<QString>("places"); // "none" when nothing is noted
    QTest::addColumn<QString>("unchanged");

    QTest::newRow("the same groups") << "g1[a]:a b|g2[c]:c d"
                                     << "g3[e]:e f"
                                     << "g1[a]:a b|g2[c]:c d"
                                     << "g3[e]:e f"
                                     << "0 1 2"
                                     << "1 1 1";
    // g1 lost x and g2's suggestion went from c to d, so both keep their places, yet neither is
    // unchanged: the suggested keep counts in the comparison.
    QTest::newRow("a group lost a copy, another's keep changed") << "g1[a]:a b x|g2[c]:c d"
                                                                 << ""
                                                                 << "g1[a]:a b|g2[d]:c d"
                                                                 << ""
                                                                 << "0 1"
                                                                 << "0 0";
    // g2 has no later match and g4 has no earlier one, so g2 maps to - and g4 is not unchanged.
    QTest::newRow("a group went, one came") << "g1[a]:a b|g2[c]:c d|g3[e]:e f"
                                            << ""
                                            << "g1[a]:a b|g4[g]:g h|g3[e]:e f"
                                            << ""
                                            << "0 - 2"
                                            << "1 0 1";
    // The swapped groups map crosswise (1 0) and still count as unchanged; g3 stays at index 2.
    QTest::newRow("groups changed places") << "g1[a]:a b|g2[c]:c d"
                                           << "g3[e]:e f"
                                           << "g2[c]:c d|g1[a]:a b"
                                           << "g3[e]:e f"
                                           << "1 0 2"
                                           << "1 1 1";
    // The identical g1 went even though a look-alike g1 remains; that look-alike is at index 0,
    // being the only later group.
    QTest::newRow("one id in both kinds") << "g1[a]:a b"
                                          << "g1[e]:e f"
                                          << ""
                                          << "g1[e]:e f"
                                          << "- 0"
                                          << "1";
    // The only earlier group went, and neither new look-alike group has an earlier match.
    QTest::newRow("the identical groups went, look-alikes came") << "g1[a]:a b"
                                                                 << ""
                                                                 << ""
                                                                 << "g5[e]:e f|g6[g]:g h"
                                                                 << "-"
                                                                 << "0 0";
    // changeFrom returns null here, which the test prints as none, with no unchanged entries.
    QTest::newRow("an id twice in the later report") << "g1[a]:a b"
                                                     << ""
                                                     << "g1[a]:a b|g1[c]:c d"
                                                     << ""
                                                     << "none"
                                                     << "";
    QTest::newRow("an id twice in the earlier report") << "g1[a]:a b|g1[c]:c d"
                                                       << ""
                                                       << "g1[a]:a b"
                                                       << ""
                                                       << "none"
                                                       << "";
}

void TidyStateTest::noteChangeFrom()
{
    QFETCH(QString, identicalBefore);
    QFETCH(QString, lookAlikesBefore);
    QFETCH(QString, identicalAfter);
    QFETCH(QString, lookAlikesAfter);
    const SharedDuplicateReport before
        = DuplicateReport {groups(identicalBefore, DuplicateGroup::Kind::identical),
            groups(lookAlikesBefore, DuplicateGroup::Kind::lookAlike)};
    SharedDuplicateReport after
        = DuplicateReport {groups(identicalAfter, DuplicateGroup::Kind::identical),
            groups(lookAlikesAfter, DuplicateGroup::Kind::lookAlike)};
    // The change is noted against before, and changeFrom hands it back only when asked with
    // before's own shared report.
    after.noteChangeFrom(before);

    const DuplicateReportChange* change = after.changeFrom(before.shared());
    QStringList places;
    QStringList unchanged;
    // With no change noted, the test prints none and leaves unchanged empty.
    if (!change) {
        places << "none";
    } else {
        for (std::size_t place : change->places)
            places << (place == DuplicateReportChange::gone ? "-" : QString::number(place));
        for (bool same : change->unchanged)
            unchanged << QString::number(same);
    }
    QTEST(places.join(' '), "places");
    QTEST(unchanged.join(' '), "unchanged");
}

// A noted change serves only the very report it was worked out from: not an equal report held
// apart (the rows of one are not the rows of the other), nor that report once changed, and a
// report changed after the note has none.
void TidyStateTest::aChangeHoldsOnlyFromItsVeryReport()
{
    // shown and equal are each built from the same groups and compare equal, but changeFrom below
    // tells them apart.
    const DuplicateReport groupsShown {
        groups("g1[a]:a b|g2[c]:c d", DuplicateGroup::Kind::identical), {}};
    SharedDuplicateReport shown = groupsShown;
    const SharedDuplicateReport equal = groupsShown;
    SharedDuplicateReport found
        = DuplicateReport {groups("g2[c]:c d|g3[e]:e f", DuplicateGroup::Kind::identical), {}};
    // found keeps g2 and adds g3, and the change is noted against shown's report object.
    found.noteChangeFrom(shown);

    QVERIFY(found.changeFrom(shown.shared()) != nullptr);
    QVERIFY(found.changeFrom(equal.shared()) == nullptr);
    // A null report gets no change.
    QVERIFY(found.changeFrom(nullptr) == nullptr);
    // Holding the old pointer keeps that report alive. The pop_back then gives shown a new report,
    // which the note does not serve, while the old report still does.
    const std::shared_ptr<const DuplicateReport> before = shown.shared();
    shown->identical.pop_back();
    QVERIFY(found.changeFrom(shown.shared()) == nullptr);
    QVERIFY(found.changeFrom(before) != nullptr);

    // held shares found's report and its note. Changing found through operator-> gives found a new
    // report without the note, while held keeps both.
    const SharedDuplicateReport held = found;
    found->identical.pop_back();
    QVERIFY(found.changeFrom(before) == nullptr);
    QVERIFY(held.changeFrom(before) != nullptr);
}

QTEST_GUILESS_MAIN(TidyStateTest)
#include "TidyStateTest.moc"
