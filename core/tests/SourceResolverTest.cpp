/*
 * Tests for SourceResolver, which takes a file's list of origin addresses and picks a source id, a
 * normalised host and an address to show. Rows expect any address that belongs to a known service
 * or a browser-extension scheme to win. Otherwise the result is the generic web source, and the
 * resolver returns nothing when the list gives it no usable address. Further tests cover
 * registrableDomain, normalizedHost on parsed Url values, and the KnownSource table's size,
 * ordering and host rules.
 */
#include "core/SourceResolver.h"

#include <QTest>

#include <set>
#include <unordered_set>

using namespace ambrel;

namespace {

std::vector<std::string> toStd(const QList<QByteArray>& list)
{
    std::vector<std::string> texts;
    for (const QByteArray& text : list)
        texts.push_back(text.toStdString());
    return texts;
}

} // namespace

class SourceResolverTest : public QObject {
    Q_OBJECT

private slots:
    void resolve_data()
    {
        QTest::addColumn<QList<QByteArray>>("whereFroms");
        QTest::addColumn<QByteArray>("source"); // empty: no resolution
        QTest::addColumn<QByteArray>("host"); // "-": absent
        QTest::addColumn<QByteArray>("url");

        // Adds one data row. The address list is a QList so each row can give it as a brace list.
        const auto row = [](const char* tag, QList<QByteArray> list, const char* source,
                             const char* host, const char* url) {
            QTest::newRow(tag) << list << QByteArray(source) << QByteArray(host) << QByteArray(url);
        };
        // Nothing to attribute.
        row("empty list", {}, "", "", "");
        // Each entry fails for its own reason: a space in the host, empty text, a bad percent
        // escape, and bytes that are not UTF-8.
        row("nothing parses", {"http://exa mple.com", "", "%zz", "\xff\xfe"}, "", "", "");
        // Scheme-relative and bare addresses alone give no result, even when one names a known
        // service's host.
        row("no scheme anywhere", {"//mail.google.com/x", "example.com/file.zip"}, "", "", "");
        row("scheme but no host", {"data:text/plain,hi", "about:blank"}, "", "", "");
        // A file URL has an empty host, and a host made of a single dot normalises to nothing.
        row("only empty hosts", {"file:///home/ada/a.pdf", "http://./x"}, "", "", "");
        // Known services by host, below a listed host, with "www.", capitals or a final dot.
        row("gmail", {"https://mail.google.com/mail/u/0/?ui=2"}, "gmail", "mail.google.com",
            "https://mail.google.com/mail/u/0/?ui=2");
        row("sub-domain", {"https://files.slack.com/files-pri/T1/report.pdf"}, "slack",
            "files.slack.com", "https://files.slack.com/files-pri/T1/report.pdf");
        row("www and capitals", {"HTTPS://WWW.Dropbox.COM/s/abc/file.zip?dl=1"}, "dropbox",
            "dropbox.com", "HTTPS://WWW.Dropbox.COM/s/abc/file.zip?dl=1");
        row("trailing dot", {"https://github.com./owner/repo"}, "github", "github.com",
            "https://github.com./owner/repo");
        // Matching needs the listed host itself or a dot before it, so a host that merely ends in
        // the same letters is an ordinary website.
        row("suffix without dot is no match", {"https://notgithub.com/x"}, "web", "notgithub.com",
            "https://notgithub.com/x");
        row("user-content domain", {"https://raw.githubusercontent.com/o/r/main/a.txt"}, "github",
            "raw.githubusercontent.com", "https://raw.githubusercontent.com/o/r/main/a.txt");
        row("drive content host", {"https://drive.usercontent.google.com/download?id=1"},
            "google-drive", "drive.usercontent.google.com",
            "https://drive.usercontent.google.com/download?id=1");
        row("short link domain", {"https://we.tl/t-abc"}, "wetransfer", "we.tl",
            "https://we.tl/t-abc");
        // Userinfo and port are dropped from the host but kept in the URL.
        row("userinfo and port", {"https://ada:pw@t.me:443/file"}, "telegram", "t.me",
            "https://ada:pw@t.me:443/file");
        // Percent escapes are decoded and non-ASCII capitals lower-cased. The resulting host is
        // not a known one.
        row("capitals of another script", {"https://%C8%98TIRI.RO/a"}, "web", "\xc8\x99tiri.ro",
            "https://%C8%98TIRI.RO/a");
        row("percent-escaped host", {"https://%67ithub.com/x"}, "github", "github.com",
            "https://%67ithub.com/x");
        // Browser extensions by scheme, whatever the host.
        row("chrome extension", {"chrome-extension://abcdef/page.html"}, "extensions", "abcdef",
            "chrome-extension://abcdef/page.html");
        // The extension scheme matches regardless of case, and the host is still lower-cased.
        row("moz extension capitals", {"MOZ-Extension://UUID-1/x"}, "extensions", "uuid-1",
            "MOZ-Extension://UUID-1/x");
        row("safari extension", {"safari-web-extension://id/a"}, "extensions", "id",
            "safari-web-extension://id/a");
        // With no authority part the source is still extensions, but no host is reported.
        row("extension without host", {"chrome-extension:page"}, "extensions", "-",
            "chrome-extension:page");
        row("scheme pass before host pass", {"chrome-extension://github.com/x"}, "extensions",
            "github.com", "chrome-extension://github.com/x");
        row("first matching address wins", {"https://github.com/x", "chrome-extension://id/y"},
            "github", "github.com", "https://github.com/x");
        // A later known address wins over an earlier website.
        row("known source later in list",
            {"https://cdn.example.org/f.zip", "https://mail.google.com/mail/u/0"}, "gmail",
            "mail.google.com", "https://mail.google.com/mail/u/0");
        // A scheme-less address can still name the known service and supply the URL, although on
        // its own it gives no result.
        row("known source without scheme counts",
            {"https://cdn.example.org/f.zip", "//figma.com/file/1"}, "figma", "figma.com",
            "//figma.com/file/1");
        // Any other website: host from the last address with one, URL from the first with a
        // scheme.
        row("website pair", {"https://dl.cdn.example.com/a.zip", "https://www.example.co.uk/page"},
            "web", "example.co.uk", "https://dl.cdn.example.com/a.zip");
        // The host can come from a scheme-less address; downloads.site.org reduces to site.org.
        row("website host from scheme-less address",
            {"https://a.example.com/f", "//downloads.site.org/x"}, "web", "site.org",
            "https://a.example.com/f");
        // "not a url" and "%" fail to parse, so the middle entry supplies both host and URL.
        row("unparsable entries skipped", {"not a url", "https://x.y.example.net/f", "%"}, "web",
            "example.net", "https://x.y.example.net/f");
        // blob:abc has a scheme but no host. Being the first entry with a scheme, it is still the
        // URL shown.
        row("primary without host", {"blob:abc", "https://files.example.com/f"}, "web",
            "example.com", "blob:abc");
        // IP hosts keep their address.
        row("ipv4", {"http://192.168.1.10:8080/file.iso"}, "web", "192.168.1.10",
            "http://192.168.1.10:8080/file.iso");
        // The brackets around an IPv6 literal are removed from the host.
        row("ipv6", {"http://[fe80::1]/file"}, "web", "fe80::1", "http://[fe80::1]/file");
        row("ipv4-mapped ipv6", {"http://[::ffff:192.168.1.10]/f"}, "web", "::ffff:192.168.1.10",
            "http://[::ffff:192.168.1.10]/f");
        // Garbage that does not parse is left out; the rest still resolves.
        row("bad escape and space skipped", {"https://a b.com/", "https://ok.example.com/%4"}, "",
            "", "");
        row("unclosed ipv6", {"http://[::1/x", "https://site.example/x"}, "web", "site.example",
            "https://site.example/x");
        // Brackets, braces and a pipe after the host do not stop parsing.
        row("brackets left in a query", {"https://dl.example.com/get?files[]=1&x={a}|b#s[0]"},
            "web", "example.com", "https://dl.example.com/get?files[]=1&x={a}|b#s[0]");
        // Each of these single addresses fails to parse, so the list gives no result.
        row("brackets are no host", {"http://exa[mple.com/"}, "", "", "");
        row("bad port", {"http://example.com:80a/x"}, "", "", "");
        row("two at signs", {"http://a@b@example.com/x"}, "", "", "");
        row("colon in first segment", {"1http://example.com"}, "", "", "");
    }

    void resolve()
    {
        QFETCH(QList<QByteArray>, whereFroms);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, url);
        const auto resolution = SourceResolver::resolve(toStd(whereFroms));
        if (source.isEmpty()) {
            QVERIFY2(!resolution, resolution ? resolution->url.c_str() : "");
            return;
        }
        QVERIFY(resolution);
        QCOMPARE(QByteArray::fromStdString(resolution->source), source);
        if (host == "-")
            QVERIFY(!resolution->host);
        else
            QCOMPARE(QByteArray::fromStdString(resolution->host.value_or("<absent>")), host);
        QCOMPARE(QByteArray::fromStdString(resolution->url), url);
    }

    void everyListedHostResolvesToItsSource()
    {
        for (const KnownSource& source : KnownSource::all()) {
            for (const std::string& host : source.hosts) {
                for (const std::string& form : {host, "www." + host, "a.b." + host}) {
                    const std::vector<std::string> list {"https://" + form + "/f"};
                    const auto resolution = SourceResolver::resolve(list);
                    QVERIFY2(resolution && resolution->source == source.id, form.c_str());
                }
                // The host's text glued to another label is a different site.
                const std::vector<std::string> glued {"https://x" + host + "/f"};
                // Gluing a letter onto the host makes it another site, which must fall back to the
                // generic web source.
                QCOMPARE(SourceResolver::resolve(glued)->source, std::string("web"));
            }
        }
    }

    // Rows expect the last two non-empty labels. Three are kept when the last label has two
    // letters and the one before is a listed second-level name, such as co, com, ac or gov here. A
    // host with at most two non-empty labels, or an IP address, comes back unchanged.
    void registrableDomain_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("two labels") << QByteArray("example.com") << QByteArray("example.com");
        QTest::newRow("one label") << QByteArray("localhost") << QByteArray("localhost");
        QTest::newRow("three labels") << QByteArray("a.example.com") << QByteArray("example.com");
        QTest::newRow("co.uk") << QByteArray("news.bbc.co.uk") << QByteArray("bbc.co.uk");
        QTest::newRow("com.pl") << QByteArray("shop.allegro.com.pl")
                                << QByteArray("allegro.com.pl");
        QTest::newRow("ac.jp") << QByteArray("www.u-tokyo.ac.jp") << QByteArray("u-tokyo.ac.jp");
        QTest::newRow("gov.uk") << QByteArray("x.gov.uk") << QByteArray("x.gov.uk");
        QTest::newRow("three-letter last label")
            << QByteArray("a.b.co.com") << QByteArray("co.com");
        QTest::newRow("unlisted second level")
            << QByteArray("a.b.info.pl") << QByteArray("info.pl");
        // The second-level lookup is case-sensitive, so CO does not count as co.
        QTest::newRow("case of second level matters")
            << QByteArray("a.b.CO.uk") << QByteArray("CO.uk");
        // Empty labels are dropped before counting, leaving a, example and com.
        QTest::newRow("empty labels dropped")
            << QByteArray("a..example...com") << QByteArray("example.com");
        // Only two non-empty labels, so the text is returned as given, leading dot included.
        QTest::newRow("two labels with empty ones kept")
            << QByteArray(".example.com") << QByteArray(".example.com");
        QTest::newRow("ipv4") << QByteArray("192.168.1.10") << QByteArray("192.168.1.10");
        QTest::newRow("ipv6") << QByteArray("2001:db8::1") << QByteArray("2001:db8::1");
        QTest::newRow("mapped ipv6")
            << QByteArray("::ffff:10.0.0.1") << QByteArray("::ffff:10.0.0.1");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // The last label is two bytes long, but the label before it is not a listed name, so two
        // labels are kept.
        QTest::newRow("non-utf-8") << QByteArray("a.\xff.\xfe.uk") << QByteArray("\xfe.uk");
    }

    void registrableDomain()
    {
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(SourceResolver::registrableDomain(host.toStdString())),
            expected);
    }

    void normalizedHost_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("expected"); // "-": absent
        QTest::newRow("plain") << QByteArray("https://Example.com/") << QByteArray("example.com");
        QTest::newRow("www") << QByteArray("https://www.example.com") << QByteArray("example.com");
        QTest::newRow("www only once")
            << QByteArray("https://www.www.example.com") << QByteArray("www.example.com");
        QTest::newRow("bare www dot") << QByteArray("https://www./") << QByteArray("www");
        QTest::newRow("single dot") << QByteArray("https://./") << QByteArray("-");
        QTest::newRow("no authority") << QByteArray("mailto:ada@example.com") << QByteArray("-");
        QTest::newRow("empty host") << QByteArray("file:///tmp/a") << QByteArray("-");
        QTest::newRow("escaped utf-8") << QByteArray("https://%C5%81%C3%B3d%C5%BA.pl/")
                                       << QByteArray("\xc5\x82\xc3\xb3\x64\xc5\xba.pl");
    }

    void normalizedHost()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, expected);
        const auto parsed = Url::parse(url.toStdString());
        QVERIFY(parsed);
        const auto host = SourceResolver::normalizedHost(*parsed);
        if (expected == "-")
            QVERIFY(!host);
        else
            QCOMPARE(QByteArray::fromStdString(host.value_or("<absent>")), expected);
    }

    // Mixes a 100 KiB path, 100 KiB of '%' that cannot parse, a 100 KiB host, and a URN without a
    // host. The host comes from the long-host entry, kept whole since it has two labels, and the
    // URL from the first entry.
    void hugeAndHostlessInput()
    {
        const std::string longPath(100 * 1024, 'a');
        const std::vector<std::string> list {"https://example.com/" + longPath,
            std::string(100 * 1024, '%'), "https://" + longPath + ".com/x", "urn:isbn:123"};
        const auto resolution = SourceResolver::resolve(list);
        QVERIFY(resolution);
        QCOMPARE(resolution->source, std::string("web"));
        QCOMPARE(resolution->host, std::optional(longPath + ".com"));
        QCOMPARE(resolution->url.size(), list[0].size());
    }

    void knownSourceTable()
    {
        const auto all = KnownSource::all();
        QCOMPARE(all.size(), size_t(24));
        QCOMPARE(all.front().id, std::string("gmail"));
        QCOMPARE(all.back().id, std::string("extensions"));
        size_t hostCount = 0;
        std::set<std::string> ids;
        std::set<std::string> hosts;
        for (const KnownSource& source : all) {
            hostCount += source.hosts.size();
            QVERIFY2(ids.insert(source.id).second, source.id.c_str());
            QVERIFY(source.id != KnownSource::webSourceID);
            QCOMPARE(source.schemes.empty(), source.id != "extensions");
            for (const std::string& host : source.hosts) {
                QVERIFY2(hosts.insert(host).second, host.c_str());
                QVERIFY2(!host.starts_with("www.") && !host.ends_with('.'), host.c_str());
                QVERIFY2(std::ranges::none_of(host, [](char c) { return c >= 'A' && c <= 'Z'; }),
                    host.c_str());
            }
        }
        QCOMPARE(hostCount, size_t(52));
        // No listed host lies below another source's host, or matching order would hide it.
        for (const std::string& a : hosts) {
            for (const std::string& b : hosts)
                QVERIFY2(a == b || !a.ends_with("." + b), (a + " below " + b).c_str());
        }
        // Host counts per source in table order, summing to 52. extensions, last, lists none.
        const std::vector<size_t> hostCounts {
            2, 4, 3, 1, 1, 3, 2, 2, 3, 3, 3, 2, 2, 3, 2, 1, 1, 3, 2, 3, 3, 1, 2, 0};
        for (size_t i = 0; i < all.size(); ++i)
            QCOMPARE(all[i].hosts.size(), hostCounts[i]);
    }

    // displayName falls back to the id itself for unknown and empty ids. source() has no entry for
    // web and matches ids case-sensitively.
    void lookups()
    {
        QCOMPARE(KnownSource::displayName("web"), std::string("Any website"));
        QCOMPARE(KnownSource::displayName("google-drive"), std::string("Google Drive"));
        QCOMPARE(KnownSource::displayName("myspace"), std::string("myspace"));
        QCOMPARE(KnownSource::displayName(""), std::string(""));
        QVERIFY(!KnownSource::source("web"));
        QVERIFY(!KnownSource::source("Gmail"));
        QVERIFY(KnownSource::source("x"));
        QCOMPARE(KnownSource::source("x")->name, std::string("X"));
        QCOMPARE(KnownSource::byID().size(), size_t(24));
    }

    // Equality and hashing follow host order, so swapping two hosts must change both.
    void sourceEqualityAndHashing()
    {
        const KnownSource a = *KnownSource::source("notion");
        KnownSource b = a;
        QVERIFY(a == b);
        QCOMPARE(std::hash<KnownSource>()(a), std::hash<KnownSource>()(b));
        std::swap(b.hosts[0], b.hosts[1]);
        QVERIFY(!(a == b));
        QVERIFY(std::hash<KnownSource>()(a) != std::hash<KnownSource>()(b));
    }
};

QTEST_GUILESS_MAIN(SourceResolverTest)
#include "SourceResolverTest.moc"
