/*
 * Tests CleanupAnalyzer at two levels: its helpers on their own (letterWords, installedAppName,
 * appendCard and the report lookups), and analyze over a throwaway IndexStore. analyze asks a
 * FakeEnvironment for last-used dates and identifiers, which the fake answers from maps it holds.
 * describe flattens the returned report into one string, so each case compares the whole outcome,
 * card order included. Every date is a fixed now minus an age in seconds, so expected strings show
 * ages such as -1209601 rather than dates.
 */
#include "index/tidy/CleanupAnalyzer.h"
#include "index/store/IndexStore.h"

#include <QTemporaryDir>
#include <cmath>
#include <map>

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

    void rulesAtTheirBoundaries_data();
    void rulesAtTheirBoundaries();
    void cardsClaimPathsInKindOrder();
    void installersOfInstalledApplications();
    void applicationsAskTheEnvironmentLast();
    void defaultEnvironment();
};

namespace {

// The name is the text after the last '/'. With no '/', rfind gives npos, which wraps to 0 after
// adding one, so the whole path becomes the name.
FileRecord record(const std::string& path, std::int64_t size = 1000)
{
    FileRecord file;
    file.path = path;
    file.name = path.substr(path.rfind('/') + 1);
    file.size = size;
    return file;
}

} // namespace

// Words are runs of letters. Digits, spaces, punctuation and '_' end them, and combining marks
// stay inside. The change from Cyrillic to Japanese in the third row does not split a word.
void CleanupAnalyzerTest::letterWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("digits separate")
        << "2024report-v2final" << QStringList {"report", "v", "final"};
    QTest::newRow("spaces and punctuation")
        << "  Map maker, pro!" << QStringList {"Map", "maker", "pro"};
    QTest::newRow("any script") << "Zażółć_Привет日本" << QStringList {"Zażółć", "Привет日本"};
    QTest::newRow("a combining accent stays in its word")
        << QString::fromUtf8("Cafe\u0301-2") << QStringList {QString::fromUtf8("Cafe\u0301")};
    QTest::newRow("Indic vowel signs stay in their word")
        << QString::fromUtf8("नमस्ते 2") << QStringList {QString::fromUtf8("नमस्ते")};
    QTest::newRow("none") << "12 - 34" << QStringList {};
    QTest::newRow("empty") << "" << QStringList {};
}

void CleanupAnalyzerTest::letterWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    // Kept in a named string across the loop, because each word is read back through data() and
    // size().
    const std::string utf8 = text.toStdString();
    QStringList found;
    for (const auto word : CleanupAnalyzer::letterWords(utf8))
        found << QString::fromUtf8(word.data(), qsizetype(word.size()));
    // Order matters. In the check after this one, the literal is split into "ab\xff" and "cd"
    // because \xffcd would otherwise be read as one longer hex escape.
    QCOMPARE(found, words);
    // Bytes that are not UTF-8 separate words instead of breaking them.
    QCOMPARE(CleanupAnalyzer::letterWords("ab\xff"
                                          "cd")
                 .size(),
        std::size_t(2));
}

// These rows show installedAppName's rule. Only the installer's first letter word is tried, and it
// must have three letters or more. An application name must begin with that word after case
// folding and canonical equivalence. The first matching application in the list wins, and its name
// comes back without the extension. VS-Setup.dmg gives none even though Setup.app would begin with
// its second word.
void CleanupAnalyzerTest::installedApplications_data()
{
    QTest::addColumn<QString>("installer");
    QTest::addColumn<QStringList>("applications"); // newest first, as the analyzer lists them
    QTest::addColumn<QString>("name"); // empty: none
    // Mapmaker is the first letter word; Mapmaker Pro begins with it and Notes does not.
    QTest::newRow("first word begins the name")
        << "Mapmaker-2.3.dmg" << QStringList {"Notes.app", "Mapmaker Pro.app"} << "Mapmaker Pro";
    // mapmaker folds to match both names. Lite comes first in the list, so the newer one is
    // returned.
    QTest::newRow("the newer of two matches")
        << "mapmaker.pkg" << QStringList {"MapMaker Lite.AppImage", "Mapmaker Pro.app"}
        << "MapMaker Lite";
    QTest::newRow("digits before the word")
        << "2024report.pkg" << QStringList {"Reporter.desktop"} << "Reporter";
    QTest::newRow("a two-letter word never matches")
        << "VS-Setup.dmg" << QStringList {"VS Code.app", "Setup.app"} << "";
    QTest::newRow("three letters are enough")
        << "vsc.deb" << QStringList {"VSCode.app"} << "VSCode";
    QTest::newRow("the name must begin with it")
        << "maker.dmg" << QStringList {"Mapmaker.app"} << "";
    QTest::newRow("no letters") << "1234.dmg" << QStringList {"1234.app"} << "";
    // The combining accent makes the word Café, which Cafeteria does not begin with.
    QTest::newRow("an accent is part of the word")
        << QString::fromUtf8("Cafe\u0301-1.2.dmg") << QStringList {"Cafeteria.app"} << "";
    QTest::newRow("non-Latin letters fold too")
        << "ŻÓŁW-installer.deb" << QStringList {"Żółw Desktop.AppImage"} << "Żółw Desktop";
    // Canonically equivalent spellings are one name, and a prefix ends between characters.
    QTest::newRow("composed installer, decomposed application")
        << QString::fromUtf8("Caf\u00e9-2.1.dmg")
        << QStringList {QString::fromUtf8("Cafe\u0301 Studio.app")}
        << QString::fromUtf8("Cafe\u0301 Studio");
    // The decomposed CAFÉ still folds to match the composed Café.
    QTest::newRow("decomposed installer, composed application")
        << QString::fromUtf8("CAFE\u0301.pkg") << QStringList {QString::fromUtf8("Caf\u00e9.app")}
        << QString::fromUtf8("Caf\u00e9");
    QTest::newRow("a plain word does not begin an accented one")
        << "cafe-setup.dmg" << QStringList {QString::fromUtf8("Cafe\u0301 Studio.app")} << "";
    QTest::newRow("nor one whose accent has no composed letter")
        << "mapx-1.dmg" << QStringList {QString::fromUtf8("Mapx\u0308.app")} << "";
}

void CleanupAnalyzerTest::installedApplications()
{
    QFETCH(QString, installer);
    QFETCH(QStringList, applications);
    QFETCH(QString, name);
    // Each name is wrapped in a record whose name is its last path part, as installedAppName
    // receives it.
    std::vector<FileRecord> apps;
    for (const QString& app : applications)
        apps.push_back(record("/Applications/" + app.toStdString()));
    const auto found = CleanupAnalyzer::installedAppName(
        record("/home/ann/Downloads/" + installer.toStdString()), apps);
    QCOMPARE(found ? QString::fromStdString(*found) : QString(), name);
}

// Raw values are the lower-case words describe prints, such as installers and downloads. So the
// capitalised "Installers" finds no kind.
void CleanupAnalyzerTest::reportTotalsAndLookups()
{
    const CleanupReport empty;
    QCOMPARE(empty.totalBytes(), std::int64_t(0));
    for (const auto kind : CleanupCard::allKinds()) {
        QVERIFY(!empty.cardItems(kind));
        QCOMPARE(CleanupCard::kindFromRawValue(CleanupCard::rawValue(kind)), kind);
    }
    QVERIFY(!CleanupCard::kindFromRawValue("Installers"));

    // A path claimed by an earlier card is dropped from a later one; an emptied card is left out.
    std::unordered_set<std::string> seen;
    std::vector<CleanupCard> cards;
    // a is five billion bytes, past 32 bits, so the total checks a 64-bit sum: 5'000'000'000 + 7 =
    // 5'000'000'007. a is counted once, though it was offered to three cards.
    const CleanupItem a {record("/a", 5'000'000'000), CleanupItem::Reason::taken(1)};
    const CleanupItem b {record("/b", 7), CleanupItem::Reason::neverOpened(2)};
    CleanupAnalyzer::appendCard(CleanupCard::Kind::screenshots, {a}, seen, cards);
    // Videos gets only a, which screenshots already claimed, so that card empties and is left out.
    // Downloads keeps b alone, leaving two cards.
    CleanupAnalyzer::appendCard(CleanupCard::Kind::videos, {a}, seen, cards);
    CleanupAnalyzer::appendCard(CleanupCard::Kind::downloads,
        {{a.file, CleanupItem::Reason::neverOpened(1)}, b}, seen, cards);
    const CleanupReport report {cards};
    QCOMPARE(report.cards.size(), std::size_t(2));
    QCOMPARE(report.totalBytes(), std::int64_t(5'000'000'007));
    QCOMPARE(report.cardItems(CleanupCard::Kind::downloads), std::vector<CleanupItem> {b});
    QVERIFY(!report.cardItems(CleanupCard::Kind::videos));

    // Reasons are equal by case and payload.
    QVERIFY(CleanupItem::Reason::taken(1) != CleanupItem::Reason::recorded(1));
    // Payload text compares case-sensitively.
    QVERIFY(CleanupItem::Reason::installed("A") != CleanupItem::Reason::installed("a"));
    QCOMPARE(std::hash<CleanupItem::Reason> {}(CleanupItem::Reason::lastOpened(5)),
        std::hash<CleanupItem::Reason> {}(CleanupItem::Reason::lastOpened(5)));
    QVERIFY(std::hash<CleanupItem::Reason> {}(CleanupItem::Reason::taken(1))
        != std::hash<CleanupItem::Reason> {}(CleanupItem::Reason::recorded(1)));
}

namespace {

// A fixed clock at 1.8 billion seconds. Every date in these cases is this value minus an age,
// which describe turns back into an age.
constexpr double now = 1'800'000'000;
const std::string downloads = "/home/ann/Downloads";

// A throwaway index holding the given records.
struct Index {
    QTemporaryDir dir;
    IndexStore store {dir.filePath("index.sqlite").toStdString()};
};

// The extension is the text after the last '.', so x.AppImage gives AppImage. addedAt stays unset
// when no added age is given.
FileRecord make(const std::string& path, FileCategory category, std::int64_t size,
    double modifiedAge, std::optional<double> addedAge = std::nullopt)
{
    FileRecord file = record(path, size);
    file.fileExtension = path.substr(path.rfind('.') + 1);
    file.category = category;
    file.modifiedAt = now - modifiedAge;
    if (addedAge)
        file.addedAt = now - *addedAge;
    return file;
}

// used holds last-used dates per path, not ages. lastUsedAsked logs every path analyze asks about,
// in order. The returned lambdas capture this, so the fake must outlive every use of the
// Environment.
struct FakeEnvironment {
    std::map<std::string, double> used;
    std::map<std::string, std::string> identifiers;
    std::vector<std::string> lastUsedAsked;

    CleanupAnalyzer::Environment environment()
    {
        return {now,
            [this](const std::string& path) -> std::optional<double> {
                lastUsedAsked.push_back(path);
                const auto found = used.find(path);
                return found == used.end() ? std::nullopt : std::optional(found->second);
            },
            [this](const std::string& path) -> std::optional<std::string> {
                const auto found = identifiers.find(path);
                return found == identifiers.end() ? std::nullopt : std::optional(found->second);
            }};
    }
};

// Each card prints as its raw kind, a colon and its items. Each item is its name and reason, plus
// " -age" for reasons that carry a date, where age is now - date truncated to whole seconds. For
// example, a screenshot taken 2'592'001 s ago prints "s.png taken -2592001". Installed items show
// the app name, and neverOpenedApp shows nothing more.
QString describe(const CleanupReport& report)
{
    QStringList cards;
    for (const CleanupCard& card : report.cards) {
        QStringList items;
        for (const CleanupItem& item : card.items) {
            const auto& reason = item.reason;
            QString text = QString::fromStdString(item.file.name) + " ";
            switch (reason.kind) {
            case CleanupItem::Reason::Case::installed:
                text += "installed " + QString::fromStdString(reason.app);
                break;
            case CleanupItem::Reason::Case::downloaded:
                text += "downloaded";
                break;
            case CleanupItem::Reason::Case::taken:
                text += "taken";
                break;
            case CleanupItem::Reason::Case::recorded:
                text += "recorded";
                break;
            case CleanupItem::Reason::Case::lastOpened:
                text += "lastOpened";
                break;
            case CleanupItem::Reason::Case::neverOpened:
                text += "neverOpened";
                break;
            case CleanupItem::Reason::Case::neverOpenedApp:
                text += "neverOpenedApp";
                break;
            }
            if (reason.kind != CleanupItem::Reason::Case::installed
                && reason.kind != CleanupItem::Reason::Case::neverOpenedApp)
                text += " -" + QString::number(qint64(now - reason.date));
            items << text;
        }
        cards << QString::fromUtf8(CleanupCard::rawValue(card.kind).data()) + ": "
                + items.join(", ");
    }
    return cards.join(" | ");
}

constexpr double day = 86'400;
// NaN marks a missing age in the table's double columns, and age turns it into nullopt.
const double none = qQNaN();

std::optional<double> age(double value)
{
    return std::isnan(value) ? std::nullopt : std::optional(value);
}

} // namespace

// Each rule sits at its boundary: a row exactly at the limit gives nothing, and one a second or a
// byte past it gives an item. The limits in seconds are 14 days = 1'209'600, 30 days = 2'592'000,
// 90 days = 7'776'000 and 180 days = 15'552'000.
void CleanupAnalyzerTest::rulesAtTheirBoundaries_data()
{
    // One file per row. Ages are seconds before now; NaN for none. `used` is the last-used age.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("category");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<double>("modified");
    QTest::addColumn<double>("added");
    QTest::addColumn<double>("used");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("screenshot");
    QTest::addColumn<bool>("cloud");
    QTest::addColumn<QString>("report");

    const int docs = FileCategory::documents, archives = FileCategory::archives,
              videos = FileCategory::videos, images = FileCategory::images,
              apps = FileCategory::apps;
    const QString dl = QString::fromStdString(downloads);
    // Installers: strictly older than 14 days.
    QTest::newRow("installer exactly 14 days")
        << "/home/ann/Desktop/x.dmg" << archives << 10LL << 1'209'600.0 << none << none << ""
        << false << false << "";
    QTest::newRow("installer a second older")
        << "/home/ann/Desktop/x.dmg" << archives << 10LL << 1'209'601.0 << none << none << ""
        << false << false << "installers: x.dmg downloaded -1209601";
    // Modified 5'000'000 s ago but added 1'209'601 s ago, and the item shows -1209601, so the
    // added date is the one used when present.
    QTest::newRow("linux installer, added date counts")
        << "/home/ann/Desktop/x.deb" << archives << 10LL << 5'000'000.0 << 1'209'601.0 << none << ""
        << false << false << "installers: x.deb downloaded -1209601";
    QTest::newRow("self-extracting linux installer")
        << "/home/ann/Desktop/driver.run" << archives << 10LL << 1'209'601.0 << none << none << ""
        << false << false << "installers: driver.run downloaded -1209601";
    QTest::newRow("windows installers")
        << "/home/ann/Desktop/setup.exe" << archives << 10LL << 1'209'601.0 << none << none << ""
        << false << false << "installers: setup.exe downloaded -1209601";
    QTest::newRow("windows installer package")
        << "/home/ann/Desktop/setup.msi" << archives << 10LL << 1'209'601.0 << none << none << ""
        << false << false << "installers: setup.msi downloaded -1209601";
    QTest::newRow("an AppImage is an application, not an installer")
        << "/home/ann/Desktop/x.AppImage" << apps << 10LL << 1'209'601.0 << none << none << ""
        << false << false << "";
    // Being cloud-only does not exclude an installer, unlike the cloud-only download below.
    QTest::newRow("cloud-only installer too")
        << "/home/ann/Desktop/x.pkg" << archives << 10LL << 1'209'601.0 << none << none << ""
        << false << true << "installers: x.pkg downloaded -1209601";
    // Screenshots: strictly older than 30 days.
    QTest::newRow("screenshot exactly 30 days")
        << "/home/ann/Pictures/s.png" << images << 10LL << 2'592'000.0 << none << none << "" << true
        << false << "";
    QTest::newRow("screenshot a second older")
        << "/home/ann/Pictures/s.png" << images << 10LL << 2'592'001.0 << none << none << "" << true
        << false << "screenshots: s.png taken -2592001";
    QTest::newRow("old image that is no screenshot")
        << "/home/ann/Pictures/p.png" << images << 10LL << 9'000'000.0 << none << none << ""
        << false << false << "";
    // Videos: at least 200 MB and strictly older than 180 days.
    QTest::newRow("video at the size, a second older")
        << "/home/ann/Videos/v.mp4" << videos << 200'000'000LL << 15'552'001.0 << none << none << ""
        << false << false << "videos: v.mp4 recorded -15552001";
    QTest::newRow("video a byte smaller")
        << "/home/ann/Videos/v.mp4" << videos << 199'999'999LL << 15'552'001.0 << none << none << ""
        << false << false << "";
    QTest::newRow("video exactly 180 days")
        << "/home/ann/Videos/v.mp4" << videos << 200'000'000LL << 15'552'000.0 << none << none << ""
        << false << false << "";
    // Downloads: arrived strictly more than 90 days ago.
    QTest::newRow("download never opened, a second past")
        << dl + "/a.pdf" << docs << 10LL << 9e7 << 7'776'001.0 << none << "" << false << false
        << "downloads: a.pdf neverOpened -7776001";
    QTest::newRow("download never opened, exactly 90 days")
        << dl + "/a.pdf" << docs << 10LL << 9e7 << 7'776'000.0 << none << "" << false << false
        << "";
    // With no added date the modified date is used, and a file in a folder below Downloads still
    // counts.
    QTest::newRow("download without added date")
        << dl + "/sub/a.pdf" << docs << 10LL << 7'776'001.0 << none << none << "" << false << false
        << "downloads: a.pdf neverOpened -7776001";
    QTest::newRow("cloud-only download")
        << dl + "/a.pdf" << docs << 10LL << 9e7 << 9e6 << none << "" << false << true << "";
    QTest::newRow("sibling folder is not the Downloads folder")
        << dl + "2/a.pdf" << docs << 10LL << 9e7 << 9e6 << none << "" << false << false << "";
    // Arrived 9e6 s ago and opened 23 hours later. Opening within a day of arrival does not count
    // as use, so the item is listed with the open date: 9'000'000 - 82'800 = 8'917'200 s ago.
    QTest::newRow("opened 23 hours after arriving")
        << dl + "/a.pdf" << docs << 10LL << 9e7 << 9e6 << 9e6 - 23 * 3600 << "" << false << false
        << "downloads: a.pdf lastOpened -8917200";
    QTest::newRow("opened exactly a day after arriving")
        << dl + "/a.pdf" << docs << 10LL << 9e7 << 9e6 << 9e6 - day << "" << false << false << "";
    // An open two days after arrival keeps the file off the card, however old it is.
    QTest::newRow("opened two days after arriving, long ago")
        << dl + "/a.pdf" << docs << 10LL << 9e7 << 9e7 << 9e7 - 2 * day << "" << false << false
        << "";
    // Opened 100 s after arriving, the 90-day limit is measured from the open. Exactly 7'776'000 s
    // gives nothing; one second more lists it.
    QTest::newRow("opened right after arriving, exactly 90 days ago")
        << dl + "/a.pdf" << docs << 10LL << 9e7 << 7'776'000.0 + 100 << 7'776'000.0 << "" << false
        << false << "";
    QTest::newRow("opened right after arriving, a second earlier")
        << dl + "/a.pdf" << docs << 10LL << 9e7 << 7'776'001.0 + 100 << 7'776'001.0 << "" << false
        << false << "downloads: a.pdf lastOpened -7776001";
    // Applications: installed and unused strictly longer than 180 days, with an identifier that
    // is neither the system's nor ours.
    const QString app = "/Applications/Maps.AppImage";
    QTest::newRow("app without identifier")
        << app << apps << 10LL << 9e7 << 9e7 << none << "" << false << false << "";
    // An identifier of the system's own kind, or this application's, excludes the app.
    QTest::newRow("system app") << app << apps << 10LL << 9e7 << 9e7 << none << "com.apple.maps"
                                << false << false << "";
    QTest::newRow("this app") << app << apps << 10LL << 9e7 << 9e7 << none << "app.ambrel.Ambrel"
                              << false << false << "";
    QTest::newRow("app installed exactly 180 days ago")
        << app << apps << 10LL << 9e7 << 15'552'000.0 << none << "org.maps" << false << false << "";
    // With no last-used date, the added date is measured, and the item carries neverOpenedApp with
    // no age.
    QTest::newRow("app installed a second earlier, never opened")
        << app << apps << 10LL << 9e7 << 15'552'001.0 << none << "org.maps" << false << false
        << "apps: Maps.AppImage neverOpenedApp";
    QTest::newRow("app used exactly 180 days ago")
        << app << apps << 10LL << 9e7 << 9e7 << 15'552'000.0 << "org.maps" << false << false << "";
    QTest::newRow("app used a second earlier")
        << app << apps << 10LL << 9e7 << 9e7 << 15'552'001.0 << "org.maps" << false << false
        << "apps: Maps.AppImage lastOpened -15552001";
    // A cloud-only app is still proposed.
    QTest::newRow("cloud-only app too") << app << apps << 10LL << 9e7 << 9e7 << none << "org.maps"
                                        << false << true << "apps: Maps.AppImage neverOpenedApp";
}

// used becomes an absolute date in the fake, and an empty identifier leaves the fake answering
// none.
void CleanupAnalyzerTest::rulesAtTheirBoundaries()
{
    QFETCH(QString, path);
    QFETCH(int, category);
    QFETCH(qint64, size);
    QFETCH(double, modified);
    QFETCH(double, added);
    QFETCH(double, used);
    QFETCH(QString, identifier);
    QFETCH(bool, screenshot);
    QFETCH(bool, cloud);
    QFETCH(QString, report);

    Index index;
    FileRecord file
        = make(path.toStdString(), FileCategory::Value(category), size, modified, age(added));
    file.isScreenshot = screenshot;
    file.isCloudOnly = cloud;
    index.store.upsert({file});
    FakeEnvironment fake;
    if (!std::isnan(used))
        fake.used[file.path] = now - used;
    if (!identifier.isEmpty())
        fake.identifiers[file.path] = identifier.toStdString();
    // The Downloads folder passed is the one the rows' dl paths sit in.
    QCOMPARE(
        describe(CleanupAnalyzer::analyze(index.store, downloads, {}, fake.environment())), report);
}

// Cards come out as installers, screenshots, videos, downloads, then apps. A path goes to the
// first card whose rule takes it, so setup.dmg, Screenshot_1 and talk.mp4 sit in Downloads but do
// not reappear in the downloads card. That card lists by size, largest first: 50, 40, 6.
void CleanupAnalyzerTest::cardsClaimPathsInKindOrder()
{
    Index index;
    const double old = 9e7;
    auto shot = make(downloads + "/Screenshot_1.png", FileCategory::images, 5, old, old);
    shot.isScreenshot = true;
    // Modified recently but added long ago: too new for the screenshots rule, not for downloads.
    auto edited = make(downloads + "/Screenshot_2.png", FileCategory::images, 6, 10, old);
    edited.isScreenshot = true;
    const auto installer = make(downloads + "/setup.dmg", FileCategory::archives, 7, old, old);
    const auto video = make(downloads + "/talk.mp4", FileCategory::videos, 300'000'000, old, old);
    const auto bigger = make(downloads + "/big.pdf", FileCategory::documents, 50, old, old);
    const auto app = make(downloads + "/Tool.AppImage", FileCategory::apps, 40, old, old);
    // Cloud-only and outside Downloads, yet still listed as a screenshot.
    auto cloudShot = make("/home/ann/Pictures/Screenshot_0.png", FileCategory::images, 1, old * 2);
    cloudShot.isScreenshot = cloudShot.isCloudOnly = true;
    index.store.upsert({shot, edited, installer, video, bigger, app, cloudShot});
    FakeEnvironment fake;
    // The identifier lets the app qualify for the apps card once no Downloads folder takes it
    // first.
    fake.identifiers[app.path] = "org.tool";

    QCOMPARE(describe(CleanupAnalyzer::analyze(index.store, downloads, {}, fake.environment())),
        QString("installers: setup.dmg downloaded -90000000 | "
                "screenshots: Screenshot_0.png taken -180000000, "
                "Screenshot_1.png taken -90000000 | "
                "videos: talk.mp4 recorded -90000000 | "
                "downloads: big.pdf neverOpened -90000000, Tool.AppImage neverOpened -90000000, "
                "Screenshot_2.png neverOpened -90000000"));
    // Without a Downloads folder: no downloads card, and the app reaches its own card.
    QCOMPARE(describe(CleanupAnalyzer::analyze(index.store, std::nullopt, {}, fake.environment())),
        QString("installers: setup.dmg downloaded -90000000 | "
                "screenshots: Screenshot_0.png taken -180000000, "
                "Screenshot_1.png taken -90000000 | "
                "videos: talk.mp4 recorded -90000000 | "
                "apps: Tool.AppImage neverOpenedApp"));
    // An empty index: no cards.
    Index empty;
    const auto nothing = CleanupAnalyzer::analyze(empty.store, downloads, {}, fake.environment());
    QVERIFY(nothing.cards.empty());
    QCOMPARE(nothing.totalBytes(), std::int64_t(0));
}

// There are no added dates here, so modified ages apply. Mapmaker-2.3.dmg is only 10 s old yet
// proposed, because Mapmaker folds to match MapMaker Lite, modified 100 s ago and so newer than
// Mapmaker Pro at 500 s. VS-Setup.dmg is young and its first word is too short, so it is left.
// 2024report.pkg passes the 14-day rule on age alone.
void CleanupAnalyzerTest::installersOfInstalledApplications()
{
    Index index;
    const auto pro = make("/Applications/Mapmaker Pro.app", FileCategory::apps, 0, 500);
    const auto lite = make("/Applications/MapMaker Lite.AppImage", FileCategory::apps, 0, 100);
    const auto vs = make("/Applications/VS Code.app", FileCategory::apps, 0, 100);
    // New installers: only one whose application is installed is proposed, largest first.
    const auto maps = make(downloads + "/Mapmaker-2.3.dmg", FileCategory::archives, 900, 10);
    const auto setup = make(downloads + "/VS-Setup.dmg", FileCategory::archives, 800, 10);
    const auto report = make(downloads + "/2024report.pkg", FileCategory::archives, 700, 2e6);
    index.store.upsert({pro, lite, vs, maps, setup, report});
    FakeEnvironment fake;
    QCOMPARE(describe(CleanupAnalyzer::analyze(index.store, std::nullopt, {}, fake.environment())),
        QString("installers: Mapmaker-2.3.dmg installed MapMaker Lite, "
                "2024report.pkg downloaded -2000000"));
}

// Only Old reaches the last-used query. Young was added 100 s ago, System has a system identifier
// and Unnamed has none, so those checks all run before lastUsed is asked.
void CleanupAnalyzerTest::applicationsAskTheEnvironmentLast()
{
    Index index;
    const auto young = make("/Applications/Young.AppImage", FileCategory::apps, 0, 100, 100);
    const auto system = make("/Applications/System.app", FileCategory::apps, 0, 9e7, 9e7);
    const auto unnamed = make("/Applications/Unnamed.app", FileCategory::apps, 0, 9e7, 9e7);
    const auto old = make("/Applications/Old.AppImage", FileCategory::apps, 0, 9e7, 9e7);
    index.store.upsert({young, system, unnamed, old});
    FakeEnvironment fake;
    fake.identifiers
        = {{young.path, "org.young"}, {system.path, "com.apple.x"}, {old.path, "org.old"}};
    CleanupAnalyzer::analyze(index.store, std::nullopt, {}, fake.environment());
    QCOMPARE(fake.lastUsedAsked, std::vector<std::string> {old.path});
}

// system keeps the given now, and for paths that do not exist both queries answer none.
void CleanupAnalyzerTest::defaultEnvironment()
{
    const auto environment = CleanupAnalyzer::Environment::system(now);
    QCOMPARE(environment.now, now);
    QVERIFY(!environment.lastUsed("/nonexistent/file"));
    QVERIFY(!environment.bundleIdentifier("/nonexistent/App.AppImage"));
}

QTEST_GUILESS_MAIN(CleanupAnalyzerTest)
#include "CleanupAnalyzerTest.moc"
