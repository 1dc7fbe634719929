/*
 * Unit tests for FileRecord pin down how its effective date is picked, how equality and hashing
 * treat every field, and how its file URL is built. Each test starts from sampleRecord, changes
 * one or two fields, and checks that ==, std::hash and unordered_set size agree. Records that
 * compare equal must hash equal, and records that differ in a single field are expected to hash
 * differently as well. Path and name compare byte by byte, while the other text fields are
 * expected to compare by canonical Unicode equivalence. Each name_data slot fills rows that its
 * matching slot fetches by column name.
 */
#include "core/FileRecord.h"

#include <QTest>

#include <cmath>
#include <unordered_set>

using namespace ambrel;

namespace {

// The initializer follows FileRecord's member order, 22 values in all. The fields left as
// std::nullopt here (pixel sizes, duration, device make and model, snippet) are the ones the
// change list later sets to a present value. addedAt is 100 seconds later than modifiedAt.
FileRecord sampleRecord()
{
    return FileRecord {"/home/ada/Downloads/Report 2024.pdf", "Report 2024.pdf", "pdf",
        "application/pdf", FileCategory::documents, 52'431, 1'700'000'000.0, 1'700'000'100.0,
        1'700'000'200.0, false, false, "https://mail.google.com/mail/u/0", "gmail",
        "mail.google.com", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        true, {"document", "receipt"}, std::nullopt};
}

// Uses the same std::hash specialisation that unordered_set uses, so a mismatch here means a set
// would treat the records as different keys.
size_t hashOf(const FileRecord& record)
{
    return std::hash<FileRecord>()(record);
}

} // namespace

class FileRecordTest : public QObject {
    Q_OBJECT

private slots:
    // Rows expect the later of addedAt and modifiedAt, falling back to modifiedAt when addedAt is
    // absent. For example, added 600 and modified 500 give 600, while added 400 gives 500. The
    // negative row shows the larger value still wins with signed times: -10 beats -20.
    void effectiveDate_data()
    {
        QTest::addColumn<bool>("hasAdded");
        QTest::addColumn<double>("added");
        QTest::addColumn<double>("modified");
        QTest::addColumn<double>("expected");
        QTest::newRow("no date added") << false << 0.0 << 500.0 << 500.0;
        QTest::newRow("added equals modified") << true << 500.0 << 500.0 << 500.0;
        QTest::newRow("added earlier") << true << 400.0 << 500.0 << 500.0;
        QTest::newRow("added later") << true << 600.0 << 500.0 << 600.0;
        QTest::newRow("negative dates") << true << -10.0 << -20.0 << -10.0;
    }

    void effectiveDate()
    {
        QFETCH(bool, hasAdded);
        QFETCH(double, added);
        QFETCH(double, modified);
        QFETCH(double, expected);
        FileRecord record = sampleRecord();
        // Clearing addedAt when hasAdded is false keeps the sample's own added time out of the
        // no-date row.
        record.addedAt = hasAdded ? std::optional(added) : std::nullopt;
        record.modifiedAt = modified;
        QCOMPARE(record.effectiveDate(), expected);
    }

    void equalRecordsHashEqually()
    {
        const FileRecord a = sampleRecord();
        const FileRecord b = sampleRecord();
        QVERIFY(a == b);
        QCOMPARE(hashOf(a), hashOf(b));
    }

    void everyFieldTakesPartInEquality()
    {
        const FileRecord base = sampleRecord();
        std::vector<std::function<void(FileRecord&)>> changes {
            [](FileRecord& r) { r.path += "x"; },
            [](FileRecord& r) { r.name += "x"; },
            [](FileRecord& r) { r.fileExtension = "PDF"; },
            [](FileRecord& r) { r.contentType.reset(); },
            [](FileRecord& r) { r.category = FileCategory::other; },
            [](FileRecord& r) { r.size += 1; },
            [](FileRecord& r) { r.createdAt.reset(); },
            [](FileRecord& r) { r.modifiedAt += 1; },
            [](FileRecord& r) { r.addedAt = 1.0; },
            [](FileRecord& r) { r.isScreenshot = true; },
            [](FileRecord& r) { r.isCloudOnly = true; },
            [](FileRecord& r) { r.sourceURL.reset(); },
            [](FileRecord& r) { r.source = "web"; },
            [](FileRecord& r) { r.sourceHost = ""; },
            [](FileRecord& r) { r.pixelWidth = 0; },
            [](FileRecord& r) { r.pixelHeight = 10; },
            [](FileRecord& r) { r.duration = 0.0; },
            [](FileRecord& r) { r.deviceMake = "Canon"; },
            [](FileRecord& r) { r.deviceModel = ""; },
            [](FileRecord& r) { r.hasText = false; },
            [](FileRecord& r) { r.tags.pop_back(); },
            [](FileRecord& r) { r.snippet = ""; },
        };
        // Pins the list at one change per field of sampleRecord's initializer, so dropping a
        // change from the list fails here instead of silently shrinking the loop.
        QCOMPARE(changes.size(), size_t(22));
        for (size_t i = 0; i < changes.size(); ++i) {
            // Each change is applied to a fresh copy of base. The failure message numbers changes
            // from 1 in list order, so it names the field that did not count.
            FileRecord changed = base;
            changes[i](changed);
            QVERIFY2(!(changed == base), qPrintable(QStringLiteral("field %1").arg(i + 1)));
            QVERIFY2(
                hashOf(changed) != hashOf(base), qPrintable(QStringLiteral("field %1").arg(i + 1)));
        }
    }

    // The snippet takes part in equality but not in id(). Two hits on the same file with different
    // snippets therefore share an id yet stay separate set entries.
    void snippetMakesADifferentItemWithTheSameId()
    {
        FileRecord a = sampleRecord();
        FileRecord b = sampleRecord();
        b.snippet = "…total due…";
        QVERIFY(!(a == b));
        QCOMPARE(a.id(), b.id());
        const std::unordered_set<FileRecord> set {a, b};
        QCOMPARE(set.size(), size_t(2));
    }

    void tagOrderMatters()
    {
        FileRecord a = sampleRecord();
        FileRecord b = sampleRecord();
        b.tags = {"receipt", "document"};
        QVERIFY(!(a == b));
    }

    void tagBoundariesMatter()
    {
        // ["ab", "c"] and ["a", "bc"] hold the same bytes but are different lists.
        FileRecord a = sampleRecord();
        FileRecord b = sampleRecord();
        a.tags = {"ab", "c"};
        b.tags = {"a", "bc"};
        QVERIFY(!(a == b));
        // Equal hashes would be what hashing the concatenated tag bytes gives, so the test expects
        // hashing to keep list boundaries.
        QVERIFY(hashOf(a) != hashOf(b));
    }

    // 0.0 == -0.0 holds in IEEE arithmetic even though the bit patterns differ. The hash must
    // treat them alike for equal records to hash equal. signbit confirms that b really holds
    // negative zero.
    void negativeZeroDurationEqualsZero()
    {
        FileRecord a = sampleRecord();
        FileRecord b = sampleRecord();
        a.duration = 0.0;
        b.duration = -0.0;
        QVERIFY(std::signbit(*b.duration));
        QVERIFY(a == b);
        QCOMPARE(hashOf(a), hashOf(b));
    }

    // A missing snippet and a present empty one are different states, both for == and for the
    // hash.
    void absentDiffersFromEmpty()
    {
        FileRecord a = sampleRecord();
        FileRecord b = sampleRecord();
        a.snippet.reset();
        b.snippet = "";
        QVERIFY(!(a == b));
        QVERIFY(hashOf(a) != hashOf(b));
    }

    void pathsCompareByBytes()
    {
        // "é" precomposed and decomposed name two different files on Linux.
        FileRecord composed = sampleRecord();
        FileRecord decomposed = sampleRecord();
        composed.path = "/home/ada/caf\xc3\xa9.txt";
        composed.name = "caf\xc3\xa9.txt";
        decomposed.path = "/home/ada/cafe\xcc\x81.txt";
        decomposed.name = "cafe\xcc\x81.txt";
        QVERIFY(!(composed == decomposed));
        // id() follows the path bytes too, so the two spellings get distinct ids and two set
        // entries.
        QVERIFY(composed.id() != decomposed.id());
        const std::unordered_set<FileRecord> set {composed, decomposed};
        QCOMPARE(set.size(), size_t(2));
    }

    void otherTextsCompareByCanonicalEquivalence_data()
    {
        // Each row changes one text field of two otherwise equal records to two spellings.
        QTest::addColumn<int>("field");
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        const QByteArray composed = "Caf\xc3\xa9";
        const QByteArray decomposed = "Cafe\xcc\x81";
        // These values index the optionals array in the with lambda. tag (3) and extension (5)
        // have nullptr slots there because those fields are not optionals.
        enum { make, model, host, tag, snippet, extension, contentType, source, url };
        QTest::newRow("make") << int(make) << composed << decomposed << true;
        QTest::newRow("model") << int(model) << composed << decomposed << true;
        QTest::newRow("host") << int(host) << composed << decomposed << true;
        QTest::newRow("tag") << int(tag) << composed << decomposed << true;
        QTest::newRow("snippet") << int(snippet) << composed << decomposed << true;
        QTest::newRow("extension") << int(extension) << composed << decomposed << true;
        QTest::newRow("content type") << int(contentType) << composed << decomposed << true;
        QTest::newRow("source") << int(source) << composed << decomposed << true;
        QTest::newRow("url") << int(url) << composed << decomposed << true;
        // Accents whose order does not matter canonically: dot below and circumflex.
        QTest::newRow("mark order") << int(make) << QByteArray("e\xcc\xa3\xcc\x82")
                                    << QByteArray("e\xcc\x82\xcc\xa3") << true;
        // Canonical equivalence does not fold case, so the upper-case spelling is a different
        // value.
        QTest::newRow("letter case matters")
            << int(make) << composed << QByteArray("CAF\xc3\x89") << false;
        QTest::newRow("an accent matters") << int(model) << composed << QByteArray("Cafe") << false;
        // A string with invalid UTF-8 is expected to equal only its own bytes, not the other,
        // valid sequence in this row.
        QTest::newRow("bad bytes equal only themselves")
            << int(snippet) << QByteArray("Caf\xe9") << QByteArray("Caf\xef\xbf\xbd") << false;
    }

    void otherTextsCompareByCanonicalEquivalence()
    {
        QFETCH(int, field);
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        // Builds a sample record with only the chosen field set to text. The branches for field 3
        // and field 5 keep the nullptr slots from being dereferenced. The tag row keeps two tags
        // and varies only the second.
        const auto with = [&](const QByteArray& text) {
            FileRecord record = sampleRecord();
            const std::string value = text.toStdString();
            std::optional<std::string>* optionals[] = {&record.deviceMake, &record.deviceModel,
                &record.sourceHost, nullptr, &record.snippet, nullptr, &record.contentType,
                &record.source, &record.sourceURL};
            if (field == 3)
                record.tags = {"document", value};
            else if (field == 5)
                record.fileExtension = value;
            else
                *optionals[field] = value;
            return record;
        };
        const FileRecord first = with(a);
        const FileRecord second = with(b);
        QCOMPARE(first == second, equal);
        // Hash and set size are checked only for equal pairs. Unequal records are not required to
        // hash differently in this test.
        if (equal) {
            QCOMPARE(hashOf(first), hashOf(second));
            QCOMPARE(std::unordered_set<FileRecord>({first, second}).size(), size_t(1));
        }
    }

    void url_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << QByteArray("/home/ada/a.txt")
                               << QByteArray("file:///home/ada/a.txt");
        QTest::newRow("space and hash")
            << QByteArray("/tmp/a b#1.txt") << QByteArray("file:///tmp/a%20b%231.txt");
        QTest::newRow("utf-8") << QByteArray("/tmp/\xc3\xa9") << QByteArray("file:///tmp/%C3%A9");
        QTest::newRow("invalid utf-8") << QByteArray("/tmp/\xff") << QByteArray("file:///tmp/%FF");
        QTest::newRow("percent") << QByteArray("/tmp/100%") << QByteArray("file:///tmp/100%25");
        QTest::newRow("empty") << QByteArray() << QByteArray("file://");
    }

    void url()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, expected);
        FileRecord record = sampleRecord();
        record.path = path.toStdString();
        QCOMPARE(QByteArray::fromStdString(record.url()), expected);
    }
};

QTEST_GUILESS_MAIN(FileRecordTest)
#include "FileRecordTest.moc"
