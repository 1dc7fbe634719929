/*
 * Checks the release-feed reader and the update choice built on it. UpdateFeed::parse turns RSS
 * bytes into releases and an error text, and availableUpdate picks one of those releases by
 * allowed channel and running version. updateFeedURL and isReadableFeedURL decide where the feed
 * is read from. The helpers below build feeds as literal text, so each data row states exactly
 * which bytes the parser sees.
 */
#include "app/model/shell/UpdateFeed.h"
#include "app/model/AppSettings.h"

#include <QtTest>

using namespace ambrel;

namespace {

// Builds one RSS item; with no channel the item carries no channel element, and the choice tests
// expect such items to be offered even when no extra channel is allowed.
QByteArray item(const char* version, const char* channel = nullptr,
    const char* link = "https://ambrel.example/releases/")
{
    QByteArray text = "<item><title>Ambrel</title><version>" + QByteArray(version) + "</version>";
    if (channel)
        text += "<channel>" + QByteArray(channel) + "</channel>";
    return text + "<link>" + QByteArray(link) + "</link></item>";
}

// Wraps items in a minimal RSS 2.0 document; feed("") is a well-formed channel with no items.
QByteArray feed(const QByteArray& items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Releases</title>" + items
        + "</channel></rss>";
}

} // namespace

// The release feed: which items it yields, which release is announced for which channels and
// version, and where the feed comes from.
class UpdateFeedTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheItems_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<bool>("fails");

        QTest::newRow("stable and beta")
            << feed(item("1.2") + item("1.3", "beta")) << QStringList {"1.2", "1.3"} << false;
        QTest::newRow("an item's nested element does not end it")
            << feed("<item><version>2.0</version><description><p>new</p></description>"
                    "<link>https://a.example/2</link></item>")
            << QStringList {"2.0"} << false;
        // Each of the first four items must be skipped on its own (no version, a word as version,
        // a file: link, a javascript: link) while the feed as a whole still parses without error,
        // leaving only 1.0.
        QTest::newRow("no version, a word for a version, a file link, a script link")
            << feed("<item><link>https://a.example/</link></item>" + item("latest")
                   + item("3.0", nullptr, "file:///etc/passwd")
                   + item("3.1", nullptr, "javascript:alert(1)") + item("1.0"))
            << QStringList {"1.0"} << false;
        // An empty channel is not an error: the list is empty but the error text stays empty,
        // unlike the rows below.
        QTest::newRow("empty feed") << feed("") << QStringList {} << false;
        QTest::newRow("not XML") << QByteArray("<html><body>Not found") << QStringList {} << true;
        QTest::newRow("not RSS") << QByteArray("<feed><item><version>9</version></item></feed>")
                                 << QStringList {} << true;
        // A document cut short counts as failed, and nothing read before the cut is kept, so a
        // half-read feed never yields a release.
        QTest::newRow("truncated after a good item")
            << feed(item("1.0")).left(120) << QStringList {} << true;
        // A document type defining an entity must make the whole parse fail rather than have the
        // entity expanded into the link.
        QTest::newRow("a document type with entities is refused") << QByteArray(
            "<!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">]><rss><channel><item>"
            "<version>1.0</version><link>https://a.example/&a;</link></item>"
            "</channel></rss>") << QStringList {} << true;
        QTest::newRow("empty document") << QByteArray() << QStringList {} << true;
    }
    void readsTheItems()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, versions);
        QFETCH(bool, fails);
        const UpdateFeed parsed = UpdateFeed::parse(document);
        QStringList found;
        for (const auto& release : parsed.releases)
            found << release.version;
        QCOMPARE(found, versions);
        // The error text is the only failure signal: it is non-empty exactly on the rows marked to
        // fail.
        QCOMPARE(!parsed.error.isEmpty(), fails);
    }

    void picksTheNewestAllowedRelease_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<bool>("betas");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("announced"); // empty: nothing

        // The feed is out of order and holds 1.10, which sorts before 1.9 as text, so the pick
        // must compare dotted numbers.
        const QByteArray mixed = item("1.9") + item("1.10") + item("2.0", "beta")
            + item("2.1", "nightly") + item("1.2");
        QTest::newRow("numbers, not text: 1.10 after 1.9") << mixed << false << "0.1.0"
                                                           << "1.10";
        QTest::newRow("betas allowed") << mixed << true << "0.1.0"
                                       << "2.0";
        // nightly is never allowed, even with betas on, because the set built below holds only
        // beta.
        QTest::newRow("unknown channels never") << item("5.0", "nightly") << true << "1.0"
                                                << "";
        // With the build at 1.10.0 the newest stable release, 1.10, compares equal, and an equal
        // version is no update.
        QTest::newRow("same version is no update") << mixed << false << "1.10.0"
                                                   << "";
        QTest::newRow("older than this build") << mixed << false << "3"
                                               << "";
        // 1.1 and 1.1.0 compare equal; the link checked below shows the earlier item in the feed
        // wins the tie.
        QTest::newRow("first of equal versions")
            << item("1.1", nullptr, "https://first.example/") + item("1.1.0") << false << "1.0"
            << "1.1";
    }
    void picksTheNewestAllowedRelease()
    {
        QFETCH(QByteArray, items);
        QFETCH(bool, betas);
        QFETCH(QString, current);
        QFETCH(QString, announced);
        const auto releases = UpdateFeed::parse(feed(items)).releases;
        // Channels allowed besides items without one: just beta when betas are on, none otherwise.
        const std::set<QString> channels
            = betas ? std::set<QString> {"beta"} : std::set<QString> {};
        const auto update = availableUpdate(releases, channels, current);
        QCOMPARE(update ? update->version : QString(), announced);
        if (QTest::currentDataTag() == QByteArray("first of equal versions"))
            QCOMPARE(update->link, QUrl("https://first.example/"));
    }

    void theFeedComesFromTheSettingThenTheBuild_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("builtIn");
        QTest::addColumn<QString>("expected"); // empty: none

        QTest::newRow("setting wins")
            << QStringList {"-AmbrelUpdateFeedURL", "https://a.example/feed"}
            << "https://build.example/feed"
            << "https://a.example/feed";
        // An empty value given on the command line counts as unset, so the built-in address is
        // used.
        QTest::newRow("empty setting falls back to the build")
            << QStringList {"-AmbrelUpdateFeedURL", ""} << "https://build.example/feed"
            << "https://build.example/feed";
        QTest::newRow("nothing anywhere") << QStringList {} << ""
                                          << "";
    }
    void theFeedComesFromTheSettingThenTheBuild()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, builtIn);
        QFETCH(QString, expected);
        // The flag and value pair in the arguments is read as the AmbrelUpdateFeedURL setting,
        // over a fresh in-memory store for each row.
        const AppSettings settings(arguments, std::make_unique<MemorySettingsStore>());
        QCOMPARE(updateFeedURL(settings, builtIn).value_or(QString()), expected);
    }

    void onlyHttpsAndLocalFeedsAreRead_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("readable");
        QTest::newRow("https") << "https://ambrel.example/feed.xml" << true;
        QTest::newRow("file") << "file:///tmp/feed.xml" << true;
        QTest::newRow("http") << "http://ambrel.example/feed.xml" << false;
        QTest::newRow("ftp") << "ftp://ambrel.example/feed.xml" << false;
        QTest::newRow("no scheme") << "ambrel.example/feed.xml" << false;
        // An https address must also name a host; the file row shows a local address needs none.
        QTest::newRow("https without host") << "https:///feed.xml" << false;
    }
    void onlyHttpsAndLocalFeedsAreRead()
    {
        QFETCH(QString, url);
        QFETCH(bool, readable);
        QCOMPARE(isReadableFeedURL(QUrl(url)), readable);
    }
};

QTEST_GUILESS_MAIN(UpdateFeedTest)
#include "UpdateFeedTest.moc"
