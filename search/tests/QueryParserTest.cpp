// Typed phrases in English and Polish and the queries they stand for, at a fixed "now"
// (Wednesday 13 March 2024, 15:00, weeks from Monday). The exact date windows are checked in
// DateWindowsTest; here a date is named by its label.
#include <QtTest>

#include <chrono>

#include "search/QueryParser.h"
#include "search/QueryRule.h"
#include "search/tests/CalendarFixture.h"

using namespace ambrel;
using namespace ambrel::test;

namespace {

// A fixed time zone and a fixed clock make the date phrases give the same labels on any machine.
// The lambda captures `now` by value, so the returned parser does not depend on this frame.
QueryParser parserAtFixedNow()
{
    const Calendar calendar = calendarIn("Europe/Warsaw");
    const double now = localInstant(calendar, "2024-03-13T15:00");
    return QueryParser(calendar, [now] { return now; });
}

// A query in one line: "kinds: PDFs | date: Since last week | min: 5000000 | terms: tax".
QString describe(const SearchQuery& query)
{
    // Only the fields that are set are added, in a fixed order, and joined with " | ". An empty
    // query therefore describes as "", which is what rows expecting "" rely on.
    QStringList parts;
    if (!query.kinds.empty()) {
        QStringList titles;
        for (const FileKind& kind : query.kinds)
            titles << QString::fromStdString(kind.title());
        parts << "kinds: " + titles.join(", ");
    }
    if (query.date)
        parts << "date: " + QString::fromStdString(query.date->label);
    if (query.minSize)
        parts << "min: " + QString::number(*query.minSize);
    if (query.maxSize)
        parts << "max: " + QString::number(*query.maxSize);
    if (query.source) {
        // The any-download case is printed by name; every other source case prints its value
        // string. The device case below works the same way for any camera.
        parts << "source: "
                + (query.source->kind == SourceFilter::Case::anyDownload
                        ? QString("any download")
                        : QString::fromStdString(query.source->value));
    }
    if (query.device) {
        parts << "device: "
                + (query.device->kind == DeviceFilter::Case::anyCamera
                        ? QString("any camera")
                        : QString::fromStdString(query.device->value));
    }
    if (query.minDuration)
        parts << "duration: " + QString::number(*query.minDuration);
    if (!query.terms.empty()) {
        QStringList terms;
        for (const std::string& term : query.terms)
            terms << QString::fromStdString(term);
        parts << "terms: " + terms.join(", ");
    }
    return parts.join(" | ");
}

void addRows(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    // The phrase also serves as the row name, so a failing row is reported under the text that was
    // typed.
    for (const auto& [phrase, query] : rows)
        QTest::newRow(phrase) << QString::fromUtf8(phrase) << QString::fromUtf8(query);
}

} // namespace

class QueryParserTest : public QObject {
    Q_OBJECT

private slots:
    void ruleTable()
    {
        // Five counters, indexed by casting the group to int, so this expects the groups to be the
        // values 0 to 4.
        int counts[5] = {};
        for (const QueryRule& rule : queryRules())
            ++counts[static_cast<int>(rule.group)];
        QCOMPARE(counts[static_cast<int>(QueryRule::Group::kind)], 14);
        QCOMPARE(counts[static_cast<int>(QueryRule::Group::date)], 31);
        QCOMPARE(counts[static_cast<int>(QueryRule::Group::size)], 10);
        QCOMPARE(counts[static_cast<int>(QueryRule::Group::source)], 66);
        QCOMPARE(counts[static_cast<int>(QueryRule::Group::device)], 12);
        // Grouped in tie-breaking order.
        QVERIFY(std::is_sorted(queryRules().begin(), queryRules().end(),
            [](const QueryRule& a, const QueryRule& b) { return a.group < b.group; }));
    }

    void phrases_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("query");
        // Edge cases here include the following. "1969", "2101" and "1e99" stay terms rather than
        // becoming years. "last week" gives "Since last week", but "last 1 week" gives "Past
        // week". In "5 gb 10 mb" the later size replaces the earlier one. ">" vanishes while ">="
        // stays a term. A source word too common to stand alone becomes a source only after a
        // from-word. "last 2.7 weeks" cuts down to 2. Counts of 0 or 10000 days fall back to plain
        // terms. "report Report report" keeps a single term.
        addRows({
            {"pdfs from last week", "kinds: PDFs | date: Since last week"},
            {"videos over 1 GB", "kinds: Videos | min: 1000000000"},
            {"photos from my iphone", "kinds: Images | device: iPhone"},
            {"screenshots with wifi password", "kinds: Screenshots | terms: wifi, password"},
            {"big pdfs from gmail with invoice last week",
                "kinds: PDFs | date: Since last week | min: 100000000 | source: gmail | terms: "
                "invoice"},
            {"doc", "kinds: Documents"},
            {"docx", "kinds: DOCXs"},
            {"move", "kinds: MOVs"},
            {"word and excel files", "kinds: Word documents, Spreadsheets"},
            {"photos images pictures", "kinds: Images"},
            {"march 2024", "date: March 2024"},
            {"2024", "date: 2024"},
            {"1969", "terms: 1969"},
            {"2101", "terms: 2101"},
            {"1e99", "terms: 1e99"},
            {"last week", "date: Since last week"},
            {"last 1 week", "date: Past week"},
            {"5 gb 10 mb", "min: 10000000"},
            {"under 10 mb over 1 mb", "min: 1000000 | max: 10000000"},
            {"> 5mb", "min: 5000000"},
            {">= 5 mb", "min: 5000000"},
            {">", ""},
            {">=", "terms: >="},
            {"from gmail", "source: gmail"},
            {"z gmaila", "source: gmail"},
            {"gmail", "source: gmail"},
            {"gemini", "terms: gemini"},
            {"from gemini", "source: gemini"},
            {"fb", "terms: fb"},
            {"z fb", "source: facebook"},
            {"pliki z neta", "source: any download"},
            {"x", ""},
            {"via x", "source: x"},
            {"google pixel", "device: Pixel"},
            {"google drive", "source: google-drive"},
            {"google", "terms: google"},
            {"one drive", "source: onedrive"},
            {"from we transfer", "source: wetransfer"},
            {"pdfs from internet", "kinds: PDFs | source: any download"},
            {"downloaded from the internet", "source: any download | terms: internet"},
            {"drone videos", "kinds: Videos | device: DJI"},
            {"last 2.7 weeks", "date: Last 2 weeks"},
            {"last 0 days", "terms: last, 0, days"},
            {"last 10000 days", "terms: last, 10000, days"},
            {"1e999 days ago", "terms: 1e999, days, ago"},
            {"report Report report", "terms: report"},
            {"b", ""},
            {"5", "terms: 5"},
            {"", ""},
            {"show me all the files", ""},
            {"older than year", "date: Older than 1 year"},
            {"older than a year", "terms: older, year"},
            {"3 days ago", "date: 3 days ago"},
            {"songs over 2 years old", "kinds: Music | date: Older than 2 years"},
            {"more than 2 years old", "date: Older than 2 years"},
            {"newer than 10 days", "date: Newer than 10 days"},
            {"recent old", "date: Older than 6 months"},
            {"at least 2 mb", "min: 2000000"},
            {"less than 500 kb", "max: 500000"},
            {"large huge", "min: 1000000000"},
        });
    }

    void phrases()
    {
        QFETCH(QString, phrase);
        QFETCH(QString, query);
        // A new parser is built for every row, so no state can carry over from one row to the
        // next.
        QCOMPARE(describe(parserAtFixedNow().parse(phrase.toStdString())), query);
    }

    void polishPhrases_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("query");
        addRows({
            {"zdjęcia z iphone'a", "kinds: Images | device: iPhone"},
            {"ZDJĘCIA Z IPHONE’A", "kinds: Images | device: iPhone"},
            {"pliki pdf z zeszłego tygodnia", "kinds: PDFs | date: Since last week"},
            {"filmy większe niż 1 gb", "kinds: Videos | min: 1000000000"},
            {"zrzuty ekranu z hasłem", "kinds: Screenshots | terms: hasłem"},
            {"muzyka z youtube", "kinds: Music | source: youtube"},
            {"dokumenty sprzed roku", "kinds: Documents | date: Older than 1 year"},
            {"zdjęcia z aparatu", "kinds: Images | device: any camera"},
            {"ostatnie 3 dni", "date: Last 3 days"},
            {"ostatnie", "date: Last 30 days"},
            {"faktury z marca 2023", "date: March 2023 | terms: faktury"},
            {"prezentacje z dysku google", "kinds: Presentations | source: google-drive"},
            {"co najmniej 10 mb", "min: 10000000"},
            {"do 5 mb", "max: 5000000"},
            {"starsze niż 2 lata", "date: Older than 2 years"},
            {"2 tygodnie temu", "date: 2 weeks ago"},
            {"łódź", "terms: łódź"},
            {"ściągnięte instalki", "kinds: Installers | source: any download"},
        });
    }

    // This reuses phrases(). QFETCH reads the current test function's data, so the Polish rows are
    // used.
    void polishPhrases() { phrases(); }

    // The longest rule wins; on equal length the earlier one.
    void longestMatchAndTies_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("query");
        // Among these rows, "last year" names the calendar year before the fixed now (2023), while
        // "past year" is a rolling window. When two date phrases appear, the later one wins: "last
        // week 2023" gives 2023, and "2023 last week" gives "Since last week". "over 2" with no
        // unit stays as terms.
        addRows({
            {"march", "date: March 2024"},
            {"march 2022", "date: March 2022"},
            {"may 2023 2024", "date: 2024"},
            {"screen shots", "kinds: Screenshots"},
            {"screen", "kinds: Screenshots"},
            {"from google drive", "source: google-drive"},
            {"from one drive", "source: onedrive"},
            {"past year", "date: Past year"},
            {"last year", "date: 2023"},
            {"past month", "date: Since last month"},
            {"over 2 years ago", "date: Older than 2 years"},
            {"over 2 mb", "min: 2000000"},
            {"over 2", "terms: over, 2"},
            {"zrzut ekranu", "kinds: Screenshots"},
            {"zrzut", "terms: zrzut"},
            // Words compare by whole characters: a joiner makes "l" and itself one character.
            {"gmail\u200d", "terms: gmail\u200d"},
            {"gmailem", "source: gmail"},
            {"last week 2023", "date: 2023"},
            {"2023 last week", "date: Since last week"},
        });
    }

    void longestMatchAndTies() { phrases(); }

    void sizes_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("query");
        // These rows cover a comma as the decimal mark ("1,5gb"), "0.5 b" rounding up to 1 byte,
        // and "10 mib" treated as 10,000,000 bytes. A size beyond the range becomes terms. A lone
        // "b" is dropped, as in the "b" row of phrases, while "bytes", "gb" and "tb" are kept.
        addRows({
            {"1.5 kb", "min: 1500"},
            {"1,5gb", "min: 1500000000"},
            {"0.5 b", "min: 1"},
            {"0 mb", "min: 0"},
            {"10 mib", "min: 10000000"},
            {"2 tb", "min: 2000000000000"},
            {"9223372036854774784 b", "min: 9223372036854774784"},
            // 2^63 and INT64_MAX (which rounds to 2^63 as a double) are beyond the range.
            {"9223372036854775808 b", "terms: 9223372036854775808"},
            {"9223372036854775807 bytes", "terms: 9223372036854775807, bytes"},
            {"9.3e18 b", "terms: 9.3e18"},
            {"1e300 gb", "terms: 1e300, gb"},
            {"10000000 tb", "terms: 10000000, tb"},
        });
    }

    void sizes() { phrases(); }

    void neverSetsADuration()
    {
        const QueryParser parser = parserAtFixedNow();
        // Even phrases that name a length leave minDuration unset. A duration is only ever set
        // directly on the query.
        for (const char* phrase : {"long videos", "videos over 10 min",
                 "audio longer than 20 "
                 "minutes"})
            QVERIFY(!parser.parse(phrase).minDuration);
    }

    void readsTheClockOncePerParse()
    {
        int reads = 0;
        const Calendar calendar = calendarIn("UTC");
        // The counter is captured by reference, so it counts every clock read made during a parse.
        const QueryParser parser(calendar, [&reads] {
            ++reads;
            return 1'710'342'000.0;
        });
        // Four date phrases appear, yet the clock is read once, and the last one, "last 3 weeks",
        // supplies the date.
        const SearchQuery query = parser.parse("today yesterday march 2020 last 3 weeks");
        QCOMPARE(reads, 1);
        QVERIFY(query.date);
        QCOMPARE(QString::fromStdString(query.date->label), QString("Last 3 weeks"));
        // An empty phrase still reads the clock once, so the read happens on every parse whatever
        // the input.
        parser.parse("");
        QCOMPARE(reads, 2);
    }

    // Whatever is typed parses, in one pass.
    void badInput_data()
    {
        // The column holds raw bytes, so invalid UTF-8 and NUL bytes reach the parser unchanged.
        // It is passed as a string_view with an explicit size, so embedded NULs do not cut the
        // text short.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("terms");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("spaces") << QByteArray(1000, ' ') << 0;
        QTest::newRow("emoji") << QByteArray("📄📄 👍🏽 invoice 👨‍👩‍👧") << 1;
        QTest::newRow("combining marks") << QByteArray("pdfs\u0301\u0301 e\u0301te\u0301") << 1;
        QTest::newRow("right to left") << QByteArray("ملفات pdf שלום") << 2;
        // The explicit length of 8 keeps both NUL bytes inside the text.
        QTest::newRow("nul bytes") << QByteArray("pdf\0\0tax", 8) << 1;
        QTest::newRow("unpaired surrogate") << QByteArray("tax \xED\xA0\x80 gb \xFF") << 2;
        QTest::newRow("400 digits") << "1" + QByteArray(400, '0') + " gb" << 2;
        QTest::newRow("400 digits days ago") << "1" + QByteArray(400, '0') + " days ago" << 3;
        // 25,000 copies with no spaces form one long word, which is expected as exactly one term.
        QTest::newRow("ascii words") << QByteArray("word").repeated(25'000) << 1;
        QByteArray distinct;
        for (int index = 0; index < 15'000; ++index)
            distinct += "w" + QByteArray::number(index) + " ";
        // Each of the 15,000 distinct words must survive as its own term.
        QTest::newRow("100,000 characters of distinct words") << distinct << 15'000;
        QTest::newRow("100,000 characters of rule words")
            << QByteArray("last 3 weeks from gmail ").repeated(4'200) << 0;
        // One letter followed by 50,000 combining marks is expected to leave no term.
        QTest::newRow("100,000 combining marks")
            << "a" + QByteArray("\u0301").repeated(50'000) << 0;
    }

    void badInput()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, terms);
        const SearchQuery query
            = parserAtFixedNow().parse(std::string_view(text.constData(), size_t(text.size())));
        // Apart from the count, no term may ever be an empty string.
        QCOMPARE(int(query.terms.size()), terms);
        for (const std::string& term : query.terms)
            QVERIFY(!term.empty());
    }
};

QTEST_GUILESS_MAIN(QueryParserTest)
#include "QueryParserTest.moc"
