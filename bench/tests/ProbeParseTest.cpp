// ambrel-probe parse prints one JSON object per typed search, at the time, zone and first
// weekday it is given, and refuses what it cannot read with exit code 2.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// Runs ambrel-probe parse from the build folder and checks the JSON it prints. probe returns the
// exit code and standard output, or the default -1 with empty output on a timeout. parsed fixes
// the current moment, a time zone (Warsaw unless given) and Monday as the first weekday, and
// returns an empty object for any nonzero exit, so a failing run shows up as missing fields.
// chipLabels flattens each chip to "facet: label". The data-driven refusal test expects exit code
// 2 and no output for each bad argument list.
struct ProbeRun {
    int exitCode = -1;
    QByteArray output;
};

ProbeRun probe(const QStringList& arguments)
{
    QProcess process;
    process.start(
        QStringLiteral(QT_TESTCASE_BUILDDIR "/../ambrel-probe"), QStringList {"parse"} + arguments);
    // Sixty seconds at most. On a timeout the default ProbeRun, with exit code -1, is returned.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput()};
}

QJsonObject parsed(const QString& text, const QString& zone = "Europe/Warsaw")
{
    const ProbeRun run
        = probe({text, "--now", "2024-03-13T15:00", "--tz", zone, "--first-weekday", "monday"});
    // A refused parse yields an empty object; the following QCOMPARE calls then report missing
    // fields rather than reading stale data.
    if (run.exitCode != 0)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.output, &error);
    // Output that is not JSON only warns; document.object() is then empty and the field checks
    // fail.
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", run.output.constData());
    return document.object();
}

QStringList chipLabels(const QJsonObject& query)
{
    QStringList labels;
    // Reads each chip's "facet" and "label" strings and joins them with ": ".
    for (const QJsonValue chip : query["chips"].toArray())
        labels << chip["facet"].toString() + ": " + chip["label"].toString();
    return labels;
}

} // namespace

class ProbeParseTest : public QObject {
    Q_OBJECT

private slots:
    void referenceExample()
    {
        const QJsonObject query = parsed("big pdfs from gmail with invoice last week");
        // "now" repeats the given local time with the zone's offset attached.
        QCOMPARE(query["now"].toString(), QString("2024-03-13T15:00:00+01:00"));
        QCOMPARE(query["terms"].toArray(), QJsonArray {"invoice"});
        QCOMPARE(query["kinds"].toArray(),
            (QJsonArray {QJsonObject {{"case", "fileExtension"}, {"extension", "pdf"}}}));
        const QJsonObject date = query["date"].toObject();
        // With Monday as the first weekday, "last week" starts at midnight on the previous week's
        // Monday and has no end, so the range is open.
        QCOMPARE(date["start"].toString(), QString("2024-03-04T00:00:00+01:00"));
        QVERIFY(date["end"].isNull());
        QCOMPARE(date["label"].toString(), QString("Since last week"));
        QCOMPARE(date["meaning"].toObject(), (QJsonObject {{"case", "sinceLastWeek"}}));
        // "big" sets only a minimum of 100,000,000 bytes, which the chip shows as "≥ 100 MB";
        // maxSize stays null.
        QCOMPARE(query["minSize"].toInteger(), 100'000'000);
        QVERIFY(query["maxSize"].isNull());
        QCOMPARE(query["source"].toObject(), (QJsonObject {{"case", "known"}, {"id", "gmail"}}));
        QVERIFY(query["device"].isNull());
        QVERIFY(query["minDuration"].isNull());
        // The chips are compared as an ordered list: kind, date, size, source, then term.
        QCOMPARE(chipLabels(query),
            (QStringList {"kind: PDFs", "date: Since last week", "minSize: ≥ 100 MB",
                "source: From Gmail", "term: “invoice”"}));
        // The search term becomes a quoted prefix pattern that drops the word's ending.
        QCOMPARE(query["ftsPattern"].toString(), QString(R"("invoi"*)"));
    }

    void datesInTheGivenZone()
    {
        // The same fixed local time in New York, so every date carries the -05:00 offset.
        const QJsonObject query = parsed("zdjęcia z iphone'a 2 weeks ago", "America/New_York");
        const QJsonObject date = query["date"].toObject();
        // "2 weeks ago" is one whole week: start and end are midnights seven days apart.
        QCOMPARE(date["start"].toString(), QString("2024-02-26T00:00:00-05:00"));
        QCOMPARE(date["end"].toString(), QString("2024-03-04T00:00:00-05:00"));
        QCOMPARE(date["meaning"].toObject(),
            (QJsonObject {{"case", "ago"}, {"count", 2}, {"unit", "week"}}));
        QCOMPARE(query["device"].toObject(), (QJsonObject {{"case", "named"}, {"name", "iPhone"}}));
        // No word is left as a search term, so there is no full-text pattern.
        QVERIFY(query["ftsPattern"].isNull());
    }

    // Quotes, backslashes and control characters stay valid JSON.
    void escapesTheText()
    {
        // Mixes double quotes, a backslash, a tab and the control character U+0001.
        const QString text = QString("say \"hi\" \\ \t tab ") + QChar(0x01) + " end";
        const QJsonObject query = parsed(text);
        // The text comes back exactly as given, while the terms keep only the four words.
        QCOMPARE(query["text"].toString(), text);
        QCOMPARE(query["terms"].toArray(), (QJsonArray {"say", "hi", "tab", "end"}));
    }

    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Rows cover: no text, an unknown zone, a local time skipped by the clock change, a date
        // without a time, a Friday first weekday, --tz with no value, and two texts.
        QTest::newRow("no text") << QStringList {};
        QTest::newRow("unknown zone") << QStringList {"pdfs", "--tz", "Mars/Olympus"};
        QTest::newRow("skipped local time")
            << QStringList {"pdfs", "--now", "2024-03-31T02:30", "--tz", "Europe/Warsaw"};
        QTest::newRow("date without time") << QStringList {"pdfs", "--now", "2024-03-13"};
        QTest::newRow("other weekday") << QStringList {"pdfs", "--first-weekday", "friday"};
        QTest::newRow("missing value") << QStringList {"pdfs", "--tz"};
        QTest::newRow("two texts") << QStringList {"pdfs", "videos"};
    }

    void refusesWhatItCannotRead()
    {
        QFETCH(QStringList, arguments);
        const ProbeRun run = probe(arguments);
        // A refusal must print nothing to standard output, not even a partial object.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.output.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ProbeParseTest)
#include "ProbeParseTest.moc"
