// The statement and arguments a query turns into.

#include "index/store/SearchSQL.h"
#include "index/store/FileRecordRow.h"

#include <QTest>

using namespace ambrel;

namespace {

// Flattens a bound argument list into strings so the whole list can be compared at once. Text
// stays as it is, and a stored std::int64_t becomes its decimal digits. A real gets a "d" prefix
// and std::to_string's six decimals, so 1000.5 becomes "d1000.500000". Anything else becomes
// "NULL".
std::vector<std::string> texts(const SqlArguments& arguments)
{
    std::vector<std::string> result;
    for (const auto& argument : arguments) {
        // The integer branch also checks the stored alternative, so only values held as
        // std::int64_t print as bare digits. Any other value that converts to an integer still
        // falls through to the real branch.
        if (auto text = argument.toText())
            result.push_back(*text);
        else if (auto integer = argument.toInteger();
                 integer && std::holds_alternative<std::int64_t>(argument.storage()))
            result.push_back(std::to_string(*integer));
        else if (auto real = argument.toReal())
            result.push_back(std::string("d").append(std::to_string(*real)));
        else
            result.push_back("NULL");
    }
    return result;
}

} // namespace

class SearchSQLTest : public QObject {
    Q_OBJECT

private slots:
    void emptyQueryHasNoWhere()
    {
        // With no terms, both relevance and newest sorting give the same date-descending order.
        // The limit is the only bound argument.
        for (FileSort sort : {FileSort::relevance, FileSort::newest}) {
            const auto statement = searchSQL(SearchQuery {}, sort, 50);
            QCOMPARE(statement.sql,
                "SELECT " + searchColumns + " FROM file ORDER BY file.effectiveDate DESC LIMIT ?");
            QCOMPARE(texts(statement.arguments), std::vector<std::string> {"50"});
        }
    }

    // One condition per filter, joined by AND, with the kinds wrapped in parentheses. Arguments
    // follow the order of the conditions, and the limit comes last.
    void extensionKindAndSize()
    {
        SearchQuery query;
        query.kinds = {FileKind::fileExtension("pdf")};
        query.minSize = 10'000'000;
        const auto statement = searchSQL(query, FileSort::relevance, 200);
        QCOMPARE(statement.sql,
            "SELECT " + searchColumns
                + " FROM file WHERE (file.ext IN (?)) AND file.size >= ? ORDER BY "
                  "file.effectiveDate DESC LIMIT ?");
        QCOMPARE(texts(statement.arguments), (std::vector<std::string> {"pdf", "10000000", "200"}));
    }

    // One kind expands to eleven placeholders, with the extensions bound in alphabetical order.
    void installerKindBindsItsElevenExtensionsSorted()
    {
        SearchQuery query;
        query.kinds = {FileKind::installer()};
        const auto filter = searchFilter(query);
        QCOMPARE(filter.conditions,
            (std::vector<std::string> {"(file.ext IN (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"}));
        QCOMPARE(texts(filter.arguments),
            (std::vector<std::string> {"deb", "dmg", "exe", "flatpak", "flatpakref", "mpkg", "msi",
                "pkg", "rpm", "run", "snap"}));
    }

    void kindsFormOneGroupInTheirOrder()
    {
        SearchQuery query;
        // Kinds join with OR inside a single group, in the order given. The screenshot test binds
        // nothing. The category binds its name, and the jpg extension expands to two sorted
        // values, "jpeg" and "jpg".
        query.kinds = {FileKind::screenshot(), FileKind::category(FileCategory::images),
            FileKind::fileExtension("jpg")};
        const auto filter = searchFilter(query);
        QCOMPARE(filter.conditions,
            (std::vector<std::string> {
                "(file.isScreenshot = 1 OR file.category = ? OR file.ext IN (?, ?))"}));
        QCOMPARE(texts(filter.arguments), (std::vector<std::string> {"images", "jpeg", "jpg"}));
    }

    void screenRecordingPrefixesAreEscapedForLike()
    {
        SearchQuery query;
        query.kinds = {FileKind::screenRecording()};
        const auto filter = searchFilter(query);
        // One LIKE placeholder per prefix, with the videos category written into the text rather
        // than bound.
        const auto& prefixes = FileKind::screenRecordingPrefixes();
        QCOMPARE(filter.arguments.size(), prefixes.size());
        QVERIFY(filter.conditions.front().starts_with(
            "((file.category = 'videos' AND (file.name LIKE ? ESCAPE '\\' OR "));
        for (std::size_t i = 0; i < prefixes.size(); ++i)
            QCOMPARE(*filter.arguments[i].toText(), escapeLike(prefixes[i]) + "%");
        // The backslash is doubled, and % and _ each get a backslash before them, which matches
        // the ESCAPE '\' clause. The literal a\b%c_d becomes a\\b\%c\_d.
        QCOMPARE(escapeLike("a\\b%c_d"), std::string("a\\\\b\\%c\\_d"));
    }

    void remainingFiltersInOrder()
    {
        SearchQuery query;
        query.terms = {"invoice"};
        query.date = DateFilter {};
        // A date filter with only an end gives one "effectiveDate < ?" condition, bound as a real.
        query.date->end = 1000.5;
        query.minSize = 5;
        // Equal minimum and maximum sizes still give two separate conditions.
        query.maxSize = 5;
        query.source = SourceFilter::website("example.com");
        // Printed as "d60.000000" in the arguments, so the duration is bound as a real.
        query.minDuration = 60;
        // The name is bound twice, wrapped in %, once against the model and once against the make.
        // A separate condition requires that at least one of the two is non-null.
        query.device = DeviceFilter::named("iPhone");
        const auto statement = searchSQL(query, FileSort::relevance, 10);
        const auto filter = searchFilter(query);
        // Terms switch the source to the full-text table, joined to file by rowid.
        QCOMPARE(filter.from, std::string("file_fts CROSS JOIN file ON file_fts.rowid = file.id"));
        QCOMPARE(filter.conditions,
            (std::vector<std::string> {"file_fts MATCH ?", "file.effectiveDate < ?",
                "file.size >= ?", "file.size <= ?", "file.source = ? AND file.sourceHost = ?",
                "file.duration >= ?",
                "(file.deviceMake IS NOT NULL OR file.deviceModel IS NOT NULL) AND "
                "(file.deviceModel LIKE ? OR file.deviceMake LIKE ?)"}));
        // The query's own FTS pattern comes first and the limit comes last. The website source
        // binds two values, "web" and the host.
        QCOMPARE(texts(statement.arguments),
            (std::vector<std::string> {*query.ftsPattern(), "d1000.500000", "5", "5", "web",
                "example.com", "d60.000000", "%iPhone%", "%iPhone%", "10"}));
        QVERIFY(statement.sql.starts_with("SELECT " + searchColumns
            + ", snippet(file_fts, 1, char(2), char(3), '…', 12) AS "
              "snippet FROM file_fts CROSS JOIN file"));
        // Relevance with terms ranks by bm25 with per-column weights, and the date breaks ties.
        QVERIFY(statement.sql.ends_with(
            " ORDER BY bm25(file_fts, 10.0, 1.0, 3.0), file.effectiveDate DESC LIMIT ?"));
    }

    void sourcesAndCamera()
    {
        SearchQuery query;
        query.source = SourceFilter::known("gmail");
        // A known source binds its name. anyCamera only requires a non-null make and binds
        // nothing.
        query.device = DeviceFilter::anyCamera();
        auto filter = searchFilter(query);
        QCOMPARE(filter.conditions,
            (std::vector<std::string> {"file.source = ?", "file.deviceMake IS NOT NULL"}));
        QCOMPARE(texts(filter.arguments), std::vector<std::string> {"gmail"});
        // Assigning the source again replaces the earlier one. Only the first condition is checked
        // here, while the camera condition stays in place.
        query.source = SourceFilter::anyDownload();
        filter = searchFilter(query);
        QCOMPARE(filter.conditions.front(), std::string("file.source IS NOT NULL"));
        QVERIFY(filter.arguments.empty());
    }

    void termsWithoutPatternAddNothing()
    {
        SearchQuery query;
        // These terms yield no FTS pattern, so there is no join, no MATCH and no snippet, just the
        // empty-query statement.
        query.terms = {"!!", "—"};
        const auto statement = searchSQL(query, FileSort::relevance, 5);
        QCOMPARE(statement.sql,
            "SELECT " + searchColumns + " FROM file ORDER BY file.effectiveDate DESC LIMIT ?");
    }

    void orders_data()
    {
        // The sort is stored as an int in the row and turned back into a FileSort in orders().
        QTest::addColumn<int>("sort");
        QTest::addColumn<QString>("order");
        QTest::newRow("oldest") << int(FileSort::oldest) << "file.effectiveDate ASC";
        QTest::newRow("name") << int(FileSort::name) << "file.name COLLATE NOCASE ASC";
        QTest::newRow("largest") << int(FileSort::largest) << "file.size DESC";
        QTest::newRow("smallest") << int(FileSort::smallest) << "file.size ASC";
        // Kind sorting orders by extension, then by name ignoring case.
        QTest::newRow("kind") << int(FileSort::kind)
                              << "file.ext ASC, file.name COLLATE NOCASE ASC";
    }

    void orders()
    {
        QFETCH(int, sort);
        QFETCH(QString, order);
        // An empty query has no WHERE clause, so the ORDER BY clause sits directly before LIMIT.
        const auto statement = searchSQL(SearchQuery {}, FileSort(FileSort::Value(sort)), 1);
        QVERIFY(statement.sql.ends_with(" ORDER BY " + order.toStdString() + " LIMIT ?"));
    }
};

QTEST_GUILESS_MAIN(SearchSQLTest)
#include "SearchSQLTest.moc"
