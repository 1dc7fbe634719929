/*
 * Tests how a file's last use is found, from two sources. One is the stamps in a recently-used
 * bookmark list, which RecentlyUsedFiles parses. The other is the file's access time, which
 * LastUsedDate counts only when it is more than a minute past both the modification time and any
 * birth time. The list tests parse a fixed document, then rewrite and delete a real list file to
 * show that one RecentlyUsedFiles object rereads it. The last test sets real times with utimensat
 * and checks that LastUsedDate::of takes the newer of the list stamp and a counted access time.
 */
#include "index/tidy/LastUsedDate.h"
#include "index/platform/RecentlyUsedFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace ambrel;

class LastUsedDateTest : public QObject {
    Q_OBJECT

private slots:
    void timestamps_data();
    void timestamps();
    void recentlyUsedList();
    void listIsReloadedWhenItChanges();
    void accessRule_data();
    void accessRule();
    void accessTimeOfARealFile();
};

namespace {

// 2024-03-01T09:30:12Z
constexpr double march1 = 1709285412;

// The fixture mixes cases: an offset stamp, an unreadable stamp, a remote URL, another host and
// percent-escaped bytes that are not valid UTF-8. It stops inside the last bookmark with no
// closing tags, so the parser must keep what it read before the break.
const char* const xbel = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file:///home/ann/Downloads/report%20final.pdf" added="2024-03-01T09:30:12Z"
            modified="2024-03-01T09:30:12Z" visited="2024-03-01T09:30:12Z">
    <info><metadata owner="http://freedesktop.org">
      <mime:mime-type type="application/pdf"/>
      <bookmark:applications>
        <bookmark:application name="Viewer" exec="'viewer %u'" modified="2024-03-05T10:00:00.5Z" count="2"/>
        <bookmark:application name="Editor" exec="'editor %u'" modified="2024-03-02T10:00:00Z" count="1"/>
      </bookmark:applications>
    </metadata></info>
  </bookmark>
  <bookmark href="file:///home/ann/a.txt" added="2024-03-01T09:30:12+02:00" visited="bogus"/>
  <bookmark href="https://example.com/x.pdf" added="2024-03-01T09:30:12Z"/>
  <bookmark href="file://otherhost/home/ann/b.txt" added="2024-03-01T09:30:12Z"/>
  <bookmark href="file:///home/ann/caf%C3%A9%FF.txt" added="2024-03-01T09:30:12Z"/>
  <bookmark href="file:///home/ann/broken.txt" added="2024-03-01T09:30:12Z">
)";

} // namespace

void LastUsedDateTest::timestamps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds"); // -1: not a timestamp
    QTest::newRow("utc") << "2024-03-01T09:30:12Z" << march1;
    QTest::newRow("microseconds") << "2024-03-01T09:30:12.250000Z" << march1 + 0.25;
    // An offset is subtracted to reach UTC: 11:30:12+02:00 less two hours is 09:30:12Z, and
    // 04:00:12-05:30 plus five and a half hours is the same instant.
    QTest::newRow("offset") << "2024-03-01T11:30:12+02:00" << march1;
    QTest::newRow("negative offset") << "2024-03-01T04:00:12-05:30" << march1;
    QTest::newRow("no zone") << "2024-03-01T09:30:12" << -1.0;
    QTest::newRow("trailing text") << "2024-03-01T09:30:12Zx" << -1.0;
    // A dot must be followed by at least one digit. With digits, as in .250000, the fraction adds
    // 0.25 seconds.
    QTest::newRow("empty fraction") << "2024-03-01T09:30:12.Z" << -1.0;
    QTest::newRow("month 13") << "2024-13-01T09:30:12Z" << -1.0;
    QTest::newRow("letters") << "2024-0a-01T09:30:12Z" << -1.0;
    QTest::newRow("empty") << "" << -1.0;
}

void LastUsedDateTest::timestamps()
{
    QFETCH(QString, text);
    QFETCH(double, seconds);
    // The result is seconds since the epoch as a double, or empty when the text is rejected.
    const auto parsed = RecentlyUsedFiles::parseTimestamp(text.toStdString());
    if (seconds < 0) {
        QVERIFY(!parsed);
    } else {
        QVERIFY(parsed);
        QCOMPARE(*parsed, seconds);
    }
}

void LastUsedDateTest::recentlyUsedList()
{
    // at() throws when a path is absent, so a dropped entry fails the test instead of comparing a
    // default value.
    const auto uses = RecentlyUsedFiles::parse(xbel);
    // The newest of the entry's own stamps and its applications' stamps.
    QCOMPARE(uses.at("/home/ann/Downloads/report final.pdf"), 1709632800.5);
    // An unreadable stamp is skipped, the others count.
    QCOMPARE(uses.at("/home/ann/a.txt"), march1 - 7200);
    // Paths are raw bytes, decoded from the escapes as they are.
    QCOMPARE(uses.at("/home/ann/caf\xC3\xA9\xFF.txt"), march1);
    // What was read before the document broke off still counts.
    QCOMPARE(uses.at("/home/ann/broken.txt"), march1);
    // Remote and other hosts' files are not ours.
    QCOMPARE(uses.size(), std::size_t(4));
}

void LastUsedDateTest::listIsReloadedWhenItChanges()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("recently-used.xbel").toStdString();
    // The list file does not exist yet, so the object must start with no entries and pick the file
    // up once it appears.
    RecentlyUsedFiles recent(path);
    QVERIFY(!recent.lastUse("/home/ann/a.txt")); // no list yet
    const auto write = [&](const QByteArray& text) {
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    write(xbel);
    QCOMPARE(recent.lastUse("/home/ann/a.txt"), march1 - 7200);
    write("<xbel><bookmark href=\"file:///home/ann/a.txt\" visited=\"2024-03-09T00:00:00Z\"/>"
          "<!-- a longer file, so the change shows even within one clock tick --></xbel>");
    QCOMPARE(recent.lastUse("/home/ann/a.txt"), 1709942400.0);
    // The rewritten list replaces the old entries wholly, so the path found only in the first
    // document is gone.
    QVERIFY(!recent.lastUse("/home/ann/Downloads/report final.pdf"));
    QVERIFY(QFile::remove(QString::fromStdString(path)));
    QVERIFY(!recent.lastUse("/home/ann/a.txt"));
}

void LastUsedDateTest::accessRule_data()
{
    QTest::addColumn<double>("accessed");
    QTest::addColumn<double>("modified");
    QTest::addColumn<double>("born"); // -1: no birth time
    QTest::addColumn<bool>("counts");
    // A use is counted only when the access time exceeds both the modification and birth times by
    // strictly more than 60 seconds.
    const double t = 1'700'000'000;
    QTest::newRow("never opened: all equal") << t << t << t << false;
    QTest::newRow("exactly a minute after both") << t + 60 << t << t << false;
    QTest::newRow("a minute and a bit after both") << t + 60.001 << t << t << true;
    // Here t + 100 is 100 seconds past modification but only 50 past birth, so the birth time
    // alone blocks it.
    QTest::newRow("late only against modification") << t + 100 << t << t + 50 << false;
    QTest::newRow("late only against birth") << t + 100 << t + 50 << t << false;
    QTest::newRow("no birth time, late") << t + 61 << t << -1.0 << true;
    QTest::newRow("no birth time, early") << t + 59 << t << -1.0 << false;
    QTest::newRow("accessed before modification") << t - 1000 << t << -1.0 << false;
}

void LastUsedDateTest::accessRule()
{
    QFETCH(double, accessed);
    QFETCH(double, modified);
    QFETCH(double, born);
    QFETCH(bool, counts);
    // A negative born becomes std::nullopt, so only the modification time is compared. That is why
    // t + 61 counts and t + 59 does not.
    QCOMPARE(LastUsedDate::accessCountsAsUse(
                 accessed, modified, born < 0 ? std::nullopt : std::optional(born)),
        counts);
}

void LastUsedDateTest::accessTimeOfARealFile()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("file.txt").toStdString();
    {
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Just made: never opened.
    QVERIFY(!LastUsedDate::fromAccessTime(path));

    const auto setTimes = [&](double accessed, double modified) {
        const struct timespec times[2] = {{time_t(accessed), 0}, {time_t(modified), 0}};
        QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const double future = double(std::time(nullptr)) + 3600; // later than the birth time too
    // Access is a day after modification and an hour from now, which is past the birth time, so it
    // counts.
    setTimes(future, future - 3600 * 24);
    QCOMPARE(LastUsedDate::fromAccessTime(path), future);
    // Access only 30 seconds after modification is within the minute, so it gives nothing.
    setTimes(future, future - 30);
    QVERIFY(!LastUsedDate::fromAccessTime(path));
    QVERIFY(!LastUsedDate::fromAccessTime(dir.filePath("missing").toStdString()));

    // The newer of the list and the access time.
    const std::string listPath = dir.filePath("recent.xbel").toStdString();
    RecentlyUsedFiles recent(listPath);
    QFile list(QString::fromStdString(listPath));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(QByteArray("<xbel><bookmark href=\"file://") + QByteArray::fromStdString(path)
        + "\" visited=\"2024-03-01T09:30:12Z\"/></xbel>");
    list.close();
    QCOMPARE(LastUsedDate::of(path, recent), march1); // the access time does not count yet
    setTimes(future, future - 3600 * 24);
    // Now the access time counts and is later than the list stamp, so it wins.
    QCOMPARE(LastUsedDate::of(path, recent), future);
}

QTEST_GUILESS_MAIN(LastUsedDateTest)
#include "LastUsedDateTest.moc"
