/*
 * Checks that saved searches survive being stored as JSON bytes and read back. decodeSavedSearches
 * either yields the whole list or, for any malformed input, no list at all. encodeSavedSearches
 * writes an array of objects with only the keys id, name and text. The table rows feed decode,
 * while the other two slots build searches with SavedSearch::make and check the ids it makes. Ids
 * are compared in upper case, so a stored lower-case id must come back upper-cased.
 */
#include "app/model/SavedSearch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace ambrel;

using SearchList = std::vector<SavedSearch>;
// Registered so QFETCH and QCOMPARE can carry a list and an optional list; an empty optional
// stands for input that was rejected as a whole.
Q_DECLARE_METATYPE(SearchList)
Q_DECLARE_METATYPE(std::optional<SearchList>)

namespace {

// The same UUID in both cases: decoding the lower-case spelling must give the upper-case one.
const char* const lowerId = "0f8fad5b-d9cb-469f-a165-70867728950e";
const char* const upperId = "0F8FAD5B-D9CB-469F-A165-70867728950E";
const char* const otherId = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";

} // namespace

class SavedSearchTest : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void roundTripKeepsOrderAndIds();
    void newSearchesGetUpperCaseIds();
};

void SavedSearchTest::decode_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<SearchList>>("expected");

    // Each row that expects this empty optional checks that one bad entry rejects the entire list,
    // not just that entry.
    const std::optional<SearchList> rejected;
    QTest::newRow("no data") << QByteArray() << rejected;
    QTest::newRow("empty array") << QByteArray("[]") << std::optional(SearchList {});
    QTest::newRow("lower-case id reads upper-case")
        << QByteArray(R"([{"id":")") + lowerId + R"(","name":"Taxes","text":"tax pdf"}])"
        << std::optional(SearchList {{upperId, "Taxes", "tax pdf"}});
    // The keys come in any order and unknown keys are skipped, yet the decoded list keeps the
    // order of the stored array.
    QTest::newRow("two in stored order, extra keys ignored") << QByteArray(R"([{"id":")") + otherId
            + R"(","name":"b","text":"b","x":1},)" + R"({"text":"a","name":"a","id":")" + upperId
            + R"("}])" << std::optional(SearchList {{otherId, "b", "b"}, {upperId, "a", "a"}});
    // The first entry is valid, yet the missing name in the second rejects the whole list.
    QTest::newRow("one entry without name") << QByteArray(R"([{"id":")") + otherId
            + R"(","name":"b","text":"b"},{"id":")" + upperId
            + R"(","text":"a"}])" << rejected;
    QTest::newRow("name of another type")
        << QByteArray(R"([{"id":")") + upperId + R"(","name":3,"text":"a"}])" << rejected;
    QTest::newRow("null text") << QByteArray(R"([{"id":")") + upperId
            + R"(","name":"a","text":null}])"
                               << rejected;
    QTest::newRow("id that is no UUID")
        << QByteArray(R"([{"id":"taxes","name":"a","text":"a"}])") << rejected;
    // Only the bare hyphenated form is accepted; the same UUID in braces is rejected.
    QTest::newRow("id in braces") << QByteArray(R"([{"id":"{)") + upperId
            + R"(}","name":"a","text":"a"}])"
                                  << rejected;
    QTest::newRow("id as a number")
        << QByteArray(R"([{"id":5,"name":"a","text":"a"}])") << rejected;
    QTest::newRow("entry that is no object") << QByteArray(R"(["tax"])") << rejected;
    QTest::newRow("object instead of array")
        << QByteArray(R"({"id":")") + upperId + R"(","name":"a","text":"a"})" << rejected;
    QTest::newRow("malformed JSON") << QByteArray(R"([{"id":)") << rejected;
    // Bytes that are not JSON at all must also give no list.
    QTest::newRow("garbage") << QByteArray("\x01\xff garbage") << rejected;
}

void SavedSearchTest::decode()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<SearchList>, expected);
    // An empty optional matches only another empty one, and a list must match entry by entry, in
    // order.
    QCOMPARE(decodeSavedSearches(json), expected);
}

void SavedSearchTest::roundTripKeepsOrderAndIds()
{
    // One search with a fresh id and one with a fixed id whose name and text hold non-ASCII
    // letters, a quote and a newline, so escaping must be undone exactly on reading.
    const SearchList searches {
        SavedSearch::make("pdf from mail"), {otherId, "Zażółć \"quoted\"", "gęślą\njaźń"}};
    const QByteArray stored = encodeSavedSearches(searches);
    QCOMPARE(decodeSavedSearches(stored), std::optional(searches));

    // The stored form: an array of objects with exactly the keys id, name and text.
    const QJsonArray array = QJsonDocument::fromJson(stored).array();
    QCOMPARE(array.size(), 2);
    // QJsonObject returns its keys sorted, so this checks the exact key set, with no more keys and
    // no fewer.
    QCOMPARE(array[1].toObject().keys(), (QStringList {"id", "name", "text"}));
    QCOMPARE(array[1].toObject().value("id").toString(), QString(otherId));
    QCOMPARE(array[0].toObject().value("name").toString(), QString("pdf from mail"));

    // An empty list round-trips to an empty list, not to a rejection.
    QCOMPARE(decodeSavedSearches(encodeSavedSearches({})), std::optional(SearchList {}));
}

void SavedSearchTest::newSearchesGetUpperCaseIds()
{
    const SavedSearch first = SavedSearch::make("tax");
    const SavedSearch second = SavedSearch::make("tax");
    QCOMPARE(first.name, std::string("tax"));
    QCOMPARE(first.text, std::string("tax"));
    // Two searches made from the same text still differ, by their ids.
    QVERIFY(first.id != second.id);
    QVERIFY(first != second);
    // Upper-case hex digits only, in groups of 8-4-4-4-12, with no braces.
    const QRegularExpression canonical(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    QVERIFY2(canonical.match(QString::fromStdString(first.id)).hasMatch(), first.id.c_str());
}

QTEST_GUILESS_MAIN(SavedSearchTest)
#include "SavedSearchTest.moc"
