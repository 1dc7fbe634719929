/*
 * Covers finding crash reports in a folder, the launch-time offer to mail the newest unseen one,
 * and the texts and arguments of that mail. writeFile sets exact modification times through
 * utimensat, so report order and the stored-date rule can be tested down to the millisecond. The
 * Offer fixture ties a CrashReportOffer to a temporary folder, in-memory settings holding
 * lastSeenCrashReport, a clock read from its now field, and a mailer that records each xdg-email
 * argument list and reports success. Tests call check() first, then send(), notNow() or
 * reportProblem(), and inspect the stored date and the recorded mails.
 */
#include "app/model/shell/CrashReports.h"
#include "app/model/AppSettings.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ambrel;

namespace {

// Base modification time in seconds since the epoch; report times are offsets from it, and the
// data rows give its stored text form.
constexpr double base = 1'800'000'000;

// Writes a file with this modification time (seconds, with a fraction).
void writeFile(const std::string& path, double modified, const QByteArray& content = "report")
{
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // The first element is the access time and the second the modification time. Only the latter
    // keeps the fraction, so base + 0.0004 gives 400000 ns. Flags of 0 follow symbolic links.
    const struct timespec times[2] = {{std::time_t(modified), 0},
        {std::time_t(modified), long((modified - std::floor(modified)) * 1e9)}};
    QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::vector<std::string> namesOf(const std::vector<CrashReport>& reports)
{
    std::vector<std::string> names;
    for (const auto& report : reports)
        names.push_back(report.path.substr(report.path.rfind('/') + 1));
    return names;
}

// The offer over a temporary reports folder, memory settings, a fixed clock and a mailer that
// records what it is asked.
struct Offer {
    QTemporaryDir folder;
    // Initialised from folder, so folder must stay declared above it.
    std::string directory = folder.path().toStdString();
    std::shared_ptr<AppSettings> settings
        = std::make_shared<AppSettings>(QStringList {}, std::make_unique<MemorySettingsStore>());
    // The fixed time the offer's clock returns, 1000 seconds past base. A first run with no
    // reports stores this time.
    double now = base + 1000;
    QList<QStringList> mails;
    std::unique_ptr<CrashReportOffer> offer;

    Offer()
    {
        CrashReportMailer mailer;
        // Records the arguments instead of running the tool and reports success, so the offer
        // never falls back to a mailto link here.
        mailer.runXdgEmail = [this](const QStringList& arguments, std::function<void(bool)> done) {
            mails << arguments;
            done(true);
        };
        offer = std::make_unique<CrashReportOffer>(CrashReportOffer::Dependencies {
            settings, directory, [this] { return now; }, mailer, {"1.0", "42", "Debian", "s@x"}});
    }
    std::string path(const char* name) const { return directory + "/" + name; }
    // The date string the offer keeps in the settings, or empty when none is stored.
    QString stored() const { return settings->value("lastSeenCrashReport").toString(); }
};

CrashMailInfo info(const QString& version, const QString& build)
{
    return {version, build, "Debian GNU/Linux 12 (bookworm)", "support@ambrel.example"};
}

} // namespace

// Crash reports: which files count, the launch offer's rule (first run, strictly newer, once),
// and the mail's subject, body and arguments.
class CrashReportsTest : public QObject {
    Q_OBJECT

private slots:
    void findsOnlyOurRegularReportsNewestFirst()
    {
        QTemporaryDir folder;
        const std::string dir = folder.path().toStdString();
        // Only regular, non-hidden files named Ambrel- with a lowercase .crash or .ips extension
        // and within maxCrashReportBytes count. Each other entry made here breaks exactly one of
        // those rules.
        writeFile(dir + "/Ambrel-1.crash", base + 1);
        writeFile(dir + "/Ambrel-2.ips", base + 3);
        writeFile(dir + "/Ambrel-3.crash", base + 2);
        writeFile(dir + "/Ambrel-4.CRASH", base + 9); // extension case
        writeFile(dir + "/Ambrel-5.crash.txt", base + 9);
        writeFile(dir + "/Other-6.crash", base + 9); // another application
        writeFile(dir + "/.Ambrel-7.crash", base + 9); // hidden
        // One byte over the limit is enough to exclude a report.
        writeFile(dir + "/Ambrel-8.crash", base + 9, QByteArray(maxCrashReportBytes + 1, 'x'));
        writeFile(dir + "/secret", base + 9);
        // A symlink bearing a report's name is excluded, even though it points at a regular file.
        QVERIFY(QFile::link(QString::fromStdString(dir + "/secret"),
            QString::fromStdString(dir + "/Ambrel-9.crash")));
        QVERIFY(QDir().mkpath(QString::fromStdString(dir + "/Ambrel-10.crash")));

        // Newest first by modification time: base + 3, then base + 2, then base + 1.
        QCOMPARE(namesOf(findCrashReports(dir)),
            (std::vector<std::string> {"Ambrel-2.ips", "Ambrel-3.crash", "Ambrel-1.crash"}));
        QVERIFY(!crashReportAt(dir + "/Ambrel-9.crash")); // never through a link
        // A folder that does not exist yields no reports rather than an error.
        QVERIFY(findCrashReports(dir + "/missing").empty());
    }

    void theOfferFollowsTheStoredDate_data()
    {
        QTest::addColumn<QString>("stored"); // empty: first run
        QTest::addColumn<QList<double>>("reports"); // modification times of Ambrel-<i>.crash
        QTest::addColumn<int>("offered"); // index of the offered report, -1 for none
        QTest::addColumn<QString>("storedAfter");

        const QString at = "2027-01-15T08:00:00.000Z"; // base
        // Without a stored date nothing is offered. The newest report's time is stored, so the
        // next launch offers only reports newer than that.
        QTest::newRow("first run with reports: nothing asked, newest recorded")
            << "" << QList<double> {base - 100, base} << -1 << at;
        // With no reports the current time is stored: base + 1000 seconds is 16 minutes 40 seconds
        // after the base date.
        QTest::newRow("first run without reports: now recorded")
            << "" << QList<double> {} << -1 << "2027-01-15T08:16:40.000Z";
        // A stored value that does not parse as a date is treated like a first run.
        QTest::newRow("a stored value that is no date counts as none")
            << "yesterday" << QList<double> {base} << -1 << at;
        QTest::newRow("equal date is not offered") << at << QList<double> {base} << -1 << at;
        // The 0.4 ms fraction is below the stored millisecond precision, so it compares equal and
        // is not offered.
        QTest::newRow("finer than the stored precision is still equal")
            << at << QList<double> {base + 0.0004} << -1 << at;
        QTest::newRow("one second later is offered")
            << at << QList<double> {base + 1} << 0 << "2027-01-15T08:00:01.000Z";
        // Both reports are newer. The one at base + 9 (index 1) is offered and its time is stored.
        QTest::newRow("two new reports: the newer one")
            << at << QList<double> {base + 5, base + 9} << 1 << "2027-01-15T08:00:09.000Z";
        QTest::newRow("no report later: date kept") << at << QList<double> {} << -1 << at;
    }
    void theOfferFollowsTheStoredDate()
    {
        QFETCH(QString, stored);
        QFETCH(QList<double>, reports);
        QFETCH(int, offered);
        QFETCH(QString, storedAfter);
        Offer f;
        // An empty row means a first run, so nothing is written.
        if (!stored.isEmpty())
            f.settings->setValue("lastSeenCrashReport", stored);
        for (int i = 0; i < reports.size(); ++i)
            writeFile(f.path(qPrintable(QStringLiteral("Ambrel-%1.crash").arg(i))), reports[i]);
        f.offer->check();
        QCOMPARE(f.stored(), storedAfter);
        QCOMPARE(f.offer->offering(), offered >= 0);
        if (offered >= 0) {
            QCOMPARE(f.offer->offered()->path,
                f.path(qPrintable(QStringLiteral("Ambrel-%1.crash").arg(offered))));
        }
        // The next launch offers nothing, whatever the answer was.
        f.offer->notNow();
        // check() has already stored a date no earlier than every report here, so a second check
        // finds nothing new.
        f.offer->check();
        QVERIFY(!f.offer->offering());
    }

    void sendingAttachesTheReportAndNotNowSendsNothing()
    {
        Offer f;
        f.settings->setValue("lastSeenCrashReport", "2027-01-15T08:00:00.000Z");
        writeFile(f.path("Ambrel-a.crash"), base + 60);
        f.offer->check();
        QVERIFY(f.offer->offering());
        // send() ends the offer and mails exactly once.
        f.offer->send();
        QVERIFY(!f.offer->offering());
        QCOMPARE(f.mails.size(), 1);
        // The arguments run --subject, text, --body, text, so the attachment pair sits at indexes
        // 4 and 5.
        QCOMPARE(f.mails[0].mid(4, 2),
            (QStringList {"--attach", QString::fromStdString(f.path("Ambrel-a.crash"))}));

        // A newer report is offered and declined with notNow(); the send() after it finds no offer
        // and mails nothing.
        writeFile(f.path("Ambrel-b.crash"), base + 120);
        f.offer->check();
        f.offer->notNow();
        f.offer->send(); // nothing left to send
        QCOMPARE(f.mails.size(), 1);

        // reportProblem() mails without any offer, with no attachment and the problem subject at
        // index 1.
        f.offer->reportProblem();
        QCOMPARE(f.mails.size(), 2);
        QVERIFY(!f.mails[1].contains("--attach"));
        QVERIFY(f.mails[1][1].endsWith(": problem report"));
    }

    void aReportReplacedByALinkIsNotAttached()
    {
        Offer f;
        f.settings->setValue("lastSeenCrashReport", "2027-01-15T08:00:00.000Z");
        writeFile(f.path("Ambrel-a.crash"), base + 60);
        f.offer->check();
        QVERIFY(f.offer->offering());
        // The report is swapped for a symlink after check() chose it. send() still mails, but
        // without the attachment, and keeps the crash subject.
        QVERIFY(QFile::remove(QString::fromStdString(f.path("Ambrel-a.crash"))));
        QVERIFY(QFile::link("/etc/hostname", QString::fromStdString(f.path("Ambrel-a.crash"))));
        f.offer->send();
        QCOMPARE(f.mails.size(), 1);
        QVERIFY(!f.mails[0].contains("--attach"));
        QVERIFY(f.mails[0][1].endsWith(": crash report"));
    }

    // xdg-email takes text: a report whose path is not UTF-8 would be attached by another name.
    void aReportWhosePathIsNotTextIsNotAttached()
    {
        Offer f;
        f.settings->setValue("lastSeenCrashReport", "2027-01-15T08:00:00.000Z");
        // Made by its bytes: Qt's file names are text.
        const std::string path = f.path("Ambrel-caf\xe9.crash");
        // POSIX open takes the name as raw bytes, so the lone 0xE9 byte, which is not valid UTF-8
        // by itself, stays in the file name.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0 && ::write(fd, "report", 6) == 6);
        ::close(fd);
        // Sixty whole seconds past base, newer than the stored date, so check() offers this
        // report.
        const struct timespec times[2] = {{std::time_t(base + 60), 0}, {std::time_t(base + 60), 0}};
        QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        f.offer->check();
        QVERIFY(f.offer->offering());
        // The offer is still mailed, but with no attachment and the crash subject.
        f.offer->send();
        QCOMPARE(f.mails.size(), 1);
        QVERIFY(!f.mails[0].contains("--attach"));
        QVERIFY(f.mails[0][1].endsWith(": crash report"));
    }

    // Milliseconds, the precision the stored date keeps; a time far away stays in range.
    void stamps_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("stamp");
        QTest::newRow("a date") << 1'700'000'000.0 << qint64(1'700'000'000'000);
        // Seconds become milliseconds floored toward negative infinity: 1.9999 s gives 1999, and
        // -0.0015 s is -1.5 ms, floored to -2.
        QTest::newRow("a fraction, floored") << 1.9999 << qint64(1999);
        QTest::newRow("before 1970, floored") << -0.0015 << qint64(-2);
        // 1.8e17 s would be 1.8e20 ms, beyond qint64's range. The stamp is expected to be held at
        // 9e18, or -9e18, instead.
        QTest::newRow("ages ahead") << 1.8e17 << qint64(9'000'000'000'000'000'000);
        QTest::newRow("ages ago") << -1.8e17 << qint64(-9'000'000'000'000'000'000);
    }
    void stamps()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, stamp);
        QCOMPARE(qint64(crashReportStamp(seconds)), stamp);
    }

    void theMailTexts_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("withReport");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("footer");
        QTest::newRow("crash") << "1.2"
                               << "abc" << true << "Ambrel 1.2: crash report"
                               << "Ambrel 1.2 (abc), Linux Debian GNU/Linux 12 (bookworm)";
        QTest::newRow("problem") << "1.2"
                                 << "abc" << false << "Ambrel 1.2: problem report"
                                 << "Ambrel 1.2 (abc), Linux Debian GNU/Linux 12 (bookworm)";
        // An empty version and build print as question marks in both the subject and the footer.
        QTest::newRow("unknown version and build")
            << ""
            << "" << true << "Ambrel ?: crash report"
            << "Ambrel ? (?), Linux Debian GNU/Linux 12 (bookworm)";
    }
    void theMailTexts()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(bool, withReport);
        QFETCH(QString, subject);
        QFETCH(QString, footer);
        const CrashMailInfo mail = info(version, build);
        QCOMPARE(crashMailSubject(mail, withReport), subject);
        // The body is a question, two empty lines for the answer, a line holding an em dash
        // (U+2014), then the footer.
        QCOMPARE(crashMailBody(mail),
            "What were you doing when it happened?\n\n\n" + QString(QChar(0x2014)) + "\n" + footer);
        const std::optional<std::string> report
            = withReport ? std::optional<std::string>("/r/Ambrel-1.crash") : std::nullopt;
        // Expected order: subject, body, the optional attachment pair, and the recipient last.
        QStringList expected {"--subject", subject, "--body", crashMailBody(mail)};
        if (withReport)
            expected << "--attach"
                     << "/r/Ambrel-1.crash";
        expected << "support@ambrel.example";
        QCOMPARE(xdgEmailArguments(mail, report), expected);

        // The mailto fallback carries the recipient as its path, and the subject and body as fully
        // decoded query items.
        const QUrl mailto = crashMailtoUrl(mail, withReport);
        QCOMPARE(mailto.scheme(), "mailto");
        QCOMPARE(mailto.path(), "support@ambrel.example");
        const QUrlQuery query(mailto);
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), subject);
        QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), crashMailBody(mail));
    }

    void withoutXdgEmailTheMailtoLinkOpensAndTheReportShows()
    {
        QTemporaryDir folder;
        const std::string report = folder.path().toStdString() + "/Ambrel-1.crash";
        writeFile(report, base);
        QList<QUrl> opened;
        std::vector<std::string> revealed;
        CrashReportMailer mailer;
        mailer.runXdgEmail
            = [](const QStringList&, std::function<void(bool)> done) { done(false); };
        mailer.openUrl = [&](const QUrl& url) { opened << url; };
        mailer.reveal = [&](const std::string& path) { revealed.push_back(path); };
        composeCrashReportMail(info("1.0", "7"), report, true, mailer);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].scheme(), "mailto");
        QCOMPARE(revealed, std::vector<std::string> {report});

        // Without a report, the fallback still opens the link but has nothing to reveal.
        composeCrashReportMail(info("1.0", "7"), std::nullopt, false, mailer);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(revealed.size(), 1u); // nothing to show without a report
    }
};

QTEST_GUILESS_MAIN(CrashReportsTest)
#include "CrashReportsTest.moc"
