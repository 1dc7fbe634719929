/*
 * Tests CleanupAnalyzer's letter-word splitting, installer-to-application matching and
 * CleanupReport bookkeeping. The first two slots read table rows from their paired _data
 * functions. reportTotalsAndLookups builds cards with appendCard through one shared `seen` set, so
 * the order in which cards are appended decides which card keeps a shared path.
 */
#include "index/CleanupAnalyzer.h"

#include <QtTest>

using namespace ambrel;

class CleanupAnalyzerTest : public QObject {
    Q_OBJECT

private slots:
    void letterWords_data();
    void letterWords();
    void installedApplications_data();
    void installedApplications();
    void reportTotalsAndLookups();
};

namespace {

FileRecord record(const std::string& path, std::int64_t size = 1000)
{
    FileRecord file;
    file.path = path;
    // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the name is the whole path.
    file.name = path.substr(path.rfind('/') + 1);
    file.size = size;
    return file;
}

} // namespace

void CleanupAnalyzerTest::letterWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    // Digits, spaces, punctuation and underscores all split words. Letters of any script stay
    // together, so Cyrillic followed by CJK forms one word.
    QTest::newRow("digits separate")
        << "2024report-v2final" << QStringList {"report", "v", "final"};
    QTest::newRow("spaces and punctuation")
        << "  Map maker, pro!" << QStringList {"Map", "maker", "pro"};
    QTest::newRow("any script") << "Zażółć_Привет日本" << QStringList {"Zażółć", "Привет日本"};
    QTest::newRow("none") << "12 - 34" << QStringList {};
    QTest::newRow("empty") << "" << QStringList {};
}

void CleanupAnalyzerTest::letterWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    const std::string utf8 = text.toStdString();
    QStringList found;
    for (const auto word : CleanupAnalyzer::letterWords(utf8))
        found << QString::fromUtf8(word.data(), qsizetype(word.size()));
    QCOMPARE(found, words);
    // Bytes that are not UTF-8 separate words instead of breaking them.
    QCOMPARE(CleanupAnalyzer::letterWords("ab\xff"
                                          "cd")
                 .size(),
        std::size_t(2));
}

void CleanupAnalyzerTest::installedApplications_data()
{
    QTest::addColumn<QString>("installer");
    QTest::addColumn<QStringList>("applications"); // newest first, as the analyzer lists them
    QTest::addColumn<QString>("name"); // empty: none
    // Taken together, the rows expect the following. The installer's first letter word, of at
    // least three letters, must begin an application name, ignoring case. The first matching
    // application in the newest-first list wins, and its name comes back without the extension.
    QTest::newRow("first word begins the name")
        << "Mapmaker-2.3.dmg" << QStringList {"Notes.app", "Mapmaker Pro.app"} << "Mapmaker Pro";
    QTest::newRow("the newer of two matches")
        << "mapmaker.pkg" << QStringList {"MapMaker Lite.AppImage", "Mapmaker Pro.app"}
        << "MapMaker Lite";
    QTest::newRow("digits before the word")
        << "2024report.pkg" << QStringList {"Reporter.desktop"} << "Reporter";
    // "VS" is the first word and is too short. "Setup.app" does not match, so only the first word
    // is tried.
    QTest::newRow("a two-letter word never matches")
        << "VS-Setup.dmg" << QStringList {"VS Code.app", "Setup.app"} << "";
    QTest::newRow("three letters are enough")
        << "vsc.deb" << QStringList {"VSCode.app"} << "VSCode";
    QTest::newRow("the name must begin with it")
        << "maker.dmg" << QStringList {"Mapmaker.app"} << "";
    QTest::newRow("no letters") << "1234.dmg" << QStringList {"1234.app"} << "";
    QTest::newRow("non-Latin letters fold too")
        << "ŻÓŁW-installer.deb" << QStringList {"Żółw Desktop.AppImage"} << "Żółw Desktop";
}

void CleanupAnalyzerTest::installedApplications()
{
    QFETCH(QString, installer);
    QFETCH(QStringList, applications);
    QFETCH(QString, name);
    std::vector<FileRecord> apps;
    for (const QString& app : applications)
        apps.push_back(record("/Applications/" + app.toStdString()));
    // Installers sit under Downloads and applications under /Applications. No match compares as an
    // empty QString.
    const auto found = CleanupAnalyzer::installedAppName(
        record("/home/ann/Downloads/" + installer.toStdString()), apps);
    QCOMPARE(found ? QString::fromStdString(*found) : QString(), name);
}

void CleanupAnalyzerTest::reportTotalsAndLookups()
{
    const CleanupReport empty;
    QCOMPARE(empty.totalBytes(), std::int64_t(0));
    for (const auto kind : CleanupCard::allKinds()) {
        QVERIFY(!empty.cardItems(kind));
        QCOMPARE(CleanupCard::kindFromRawValue(CleanupCard::rawValue(kind)), kind);
    }
    // A string that no kind's rawValue produces maps to no kind.
    QVERIFY(!CleanupCard::kindFromRawValue("Installers"));

    // A path claimed by an earlier card is dropped from a later one; an emptied card is left out.
    std::unordered_set<std::string> seen;
    std::vector<CleanupCard> cards;
    // The size of `a` is beyond 32 bits, so the total is checked in 64-bit arithmetic.
    const CleanupItem a {record("/a", 5'000'000'000), CleanupItem::Reason::taken(1)};
    const CleanupItem b {record("/b", 7), CleanupItem::Reason::neverOpened(2)};
    CleanupAnalyzer::appendCard(CleanupCard::Kind::screenshots, {a}, seen, cards);
    // `a` is already in `seen` from the screenshots card, so the videos card ends up empty and is
    // left out.
    CleanupAnalyzer::appendCard(CleanupCard::Kind::videos, {a}, seen, cards);
    // The same path with a different reason is still dropped, leaving only `b`. The total is
    // 5,000,000,000 + 7.
    CleanupAnalyzer::appendCard(CleanupCard::Kind::downloads,
        {{a.file, CleanupItem::Reason::neverOpened(1)}, b}, seen, cards);
    const CleanupReport report {cards};
    QCOMPARE(report.cards.size(), std::size_t(2));
    QCOMPARE(report.totalBytes(), std::int64_t(5'000'000'007));
    QCOMPARE(report.cardItems(CleanupCard::Kind::downloads), std::vector<CleanupItem> {b});
    QVERIFY(!report.cardItems(CleanupCard::Kind::videos));

    // Reasons are equal by case and payload.
    QVERIFY(CleanupItem::Reason::taken(1) != CleanupItem::Reason::recorded(1));
    // Payload strings compare with case, so "A" and "a" differ.
    QVERIFY(CleanupItem::Reason::installed("A") != CleanupItem::Reason::installed("a"));
    QCOMPARE(std::hash<CleanupItem::Reason> {}(CleanupItem::Reason::lastOpened(5)),
        std::hash<CleanupItem::Reason> {}(CleanupItem::Reason::lastOpened(5)));
    QVERIFY(std::hash<CleanupItem::Reason> {}(CleanupItem::Reason::taken(1))
        != std::hash<CleanupItem::Reason> {}(CleanupItem::Reason::recorded(1)));
}

QTEST_GUILESS_MAIN(CleanupAnalyzerTest)
#include "CleanupAnalyzerTest.moc"
