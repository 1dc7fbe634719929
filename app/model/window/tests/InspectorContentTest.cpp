// What the inspector shows: its state for a selection, the placeholders, and the rows of the
// file inspector's sections.

#include "app/model/window/InspectorContent.h"
#include "app/model/tests/ViewValue.h"
#include "app/model/text/FileDisplay.h"
#include "app/model/window/InspectorFile.h"
#include "search/tests/CalendarFixture.h"

#include <QtTest>

using namespace ambrel;
using ambrel::test::calendarIn;
using ambrel::test::viewValue;

// Tests the functions behind the inspector. It covers the state chosen for a selection, the
// placeholders for no selection and several files, the title line and information rows with sizes
// and dates, and the detail rows that merge a file record with metadata read from the file. It
// also covers device names, links built from a download's source address, and the file object QML
// reads. The helpers build records in one documents folder and look rows up by label. The metatype
// declarations let these types travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(ambrel::FileRecord)
Q_DECLARE_METATYPE(std::optional<ambrel::MediaMetadata>)
Q_DECLARE_METATYPE(std::optional<std::string>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::vector<ambrel::InspectorRow>)

namespace {

// Builds a record with a fixed modification time and a category that defaults to documents. The
// extension is whatever follows the last dot; for a name with no dot, rfind gives npos, and npos +
// 1 wraps to 0, so the whole name is taken.
FileRecord record(
    const std::string& name, std::int64_t size, FileCategory category = FileCategory::documents)
{
    FileRecord file;
    file.path = "/home/ann/Documents/" + name;
    file.name = name;
    file.fileExtension = name.substr(name.rfind('.') + 1);
    file.category = category;
    file.size = size;
    file.modifiedAt = 1'700'000'000;
    return file;
}

QStringList labels(const std::vector<InspectorRow>& rows)
{
    QStringList list;
    for (const auto& row : rows)
        list << row.label;
    return list;
}

// Returns a marker for a missing label rather than an empty string, so an absent row can never
// pass as a row with an empty value.
QString valueOf(const std::vector<InspectorRow>& rows, const QString& label)
{
    for (const auto& row : rows) {
        if (row.label == label)
            return row.value;
    }
    return QStringLiteral("<absent>");
}

} // namespace

class InspectorContentTest : public QObject {
    Q_OBJECT

private slots:
    // The expected sizes, grouping and date formats assume the US English locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void state()
    {
        // The first argument says whether a record was found for the selection; the second is the
        // number of selected paths.
        QCOMPARE(inspectorState(true, 1), InspectorState::file);
        QCOMPARE(inspectorState(false, 0), InspectorState::nothing);
        // One selected path whose record no list holds.
        QCOMPARE(inspectorState(false, 1), InspectorState::nothing);
        QCOMPARE(inspectorState(false, 2), InspectorState::several);
    }

    void placeholders()
    {
        // The several-files placeholder also serves a single file, with a singular count and the
        // summed size.
        QCOMPARE(severalFilesPlaceholder({record("a.pdf", 1'500'000)}),
            (InspectorPlaceholder {"1 file", "square.stack.3d.up", "1.5 MB"}));
        // The sizes add up: 1,000,000 + 500,000 bytes is 1.5 MB.
        QCOMPARE(severalFilesPlaceholder({record("a.pdf", 1'000'000), record("b.pdf", 500'000)}),
            (InspectorPlaceholder {"2 files", "square.stack.3d.up", "1.5 MB"}));
        // An empty list still gives a placeholder, with "0 files" and "Zero KB".
        QCOMPARE(severalFilesPlaceholder({}),
            (InspectorPlaceholder {"0 files", "square.stack.3d.up", "Zero KB"}));
        QCOMPARE(noSelectionPlaceholder(),
            (InspectorPlaceholder {
                "No Selection", "info.circle", "Select a file to see its details."}));
    }

    void sizes_data()
    {
        QTest::addColumn<FileRecord>("file");
        QTest::addColumn<QString>("titleLine");
        QTest::addColumn<QString>("size");
        // An app whose size is 0 counts as unmeasured and shows a dash, while a document of size 0
        // below shows "Zero KB", so the category decides how zero is read.
        FileRecord app = record("Tool.AppImage", 0, FileCategory::apps);
        app.contentType = "application/vnd.appimage";
        // kindText is used to build the expected title line, so only the size part of that line is
        // pinned here.
        QTest::newRow("unmeasured app")
            << app << QString("%1 \u00B7 \u2014").arg(kindText(app)) << "\u2014";
        FileRecord empty = record("empty.txt", 0);
        empty.contentType = "text/plain";
        QTest::newRow("empty file")
            << empty << QString("%1 \u00B7 Zero KB").arg(kindText(empty)) << "Zero KB";
        FileRecord pdf = record("report.pdf", 1'234'567);
        pdf.contentType = "application/pdf";
        // The title line takes the short size, 1.2 MB. The Size row adds the exact count, grouped
        // as 1,234,567 bytes.
        QTest::newRow("grouped bytes")
            << pdf << QString("%1 \u00B7 1.2 MB").arg(kindText(pdf)) << "1.2 MB (1,234,567 bytes)";
    }

    void sizes()
    {
        QFETCH(FileRecord, file);
        QFETCH(QString, titleLine);
        QFETCH(QString, size);
        QCOMPARE(inspectorTitleLine(file), titleLine);
        QCOMPARE(valueOf(informationRows(file, calendarIn("UTC")), "Size"), size);
    }

    // Created and Added only when known; Modified always, after Size.
    void dateRows()
    {
        const Calendar utc = calendarIn("UTC");
        FileRecord file = record("a.pdf", 10);
        file.modifiedAt = 1'700'000'000; // 14 Nov 2023 22:13:20 UTC
        // Without created and added times, only Modified follows Kind and Size.
        QCOMPARE(labels(informationRows(file, utc)), (QStringList {"Kind", "Size", "Modified"}));
        QCOMPARE(valueOf(informationRows(file, utc), "Modified"),
            QString("Nov 14, 2023, 10:13\u202FPM"));
        file.createdAt = 1'600'000'000;
        file.addedAt = 1'650'000'000;
        // Created goes before Modified and Added after it, once both are known.
        QCOMPARE(labels(informationRows(file, utc)),
            (QStringList {"Kind", "Size", "Created", "Modified", "Added"}));
        // The calendar's time zone, not the system's, sets the hour: the same instant is shown in
        // Warsaw time.
        QCOMPARE(inspectorDateText(1'600'000'000, calendarIn("Europe/Warsaw")),
            QString("Sep 13, 2020, 2:26\u202FPM"));
    }

    void details_data()
    {
        QTest::addColumn<FileRecord>("file");
        QTest::addColumn<std::optional<MediaMetadata>>("media");
        QTest::addColumn<std::vector<InspectorRow>>("rows");

        // A width with no height gives no Dimensions row.
        FileRecord photo = record("a.jpg", 10, FileCategory::images);
        photo.pixelWidth = 4032;
        QTest::newRow("width only")
            << photo << std::optional<MediaMetadata>() << std::vector<InspectorRow> {};
        MediaMetadata read;
        read.pixelWidth = 100;
        read.pixelHeight = 3024;
        read.deviceMake = "Canon";
        read.deviceModel = "Canon EOS R5";
        // The record's width of 4032 wins over the read width of 100, and the missing height comes
        // from the read, 3024. The device comes from the read as well.
        QTest::newRow("height from the file")
            << photo << std::optional(read)
            << std::vector<InspectorRow> {
                   {"Dimensions", "4032 \u00D7 3024"}, {"Device", "Canon EOS R5"}};

        FileRecord video = record("clip.mp4", 10, FileCategory::videos);
        video.duration = 3600;
        // An hour or more adds an hours field: 3600 seconds gives 1:00:00, and 3599 gives 59:59.
        QTest::newRow("an hour") << video << std::optional<MediaMetadata>()
                                 << std::vector<InspectorRow> {{"Duration", "1:00:00"}};
        video.duration = 3599;
        QTest::newRow("under an hour") << video << std::optional<MediaMetadata>()
                                       << std::vector<InspectorRow> {{"Duration", "59:59"}};
        video.duration = 0;
        // A duration of 0 is still a known duration and gets a row, 0:00.
        QTest::newRow("zero is known") << video << std::optional<MediaMetadata>()
                                       << std::vector<InspectorRow> {{"Duration", "0:00"}};

        FileRecord pdf = record("a.pdf", 10);
        MediaMetadata pages;
        pages.pageCount = 1200;
        // The page count comes only from read metadata, so a PDF has no Pages row before the read,
        // and 1200 pages are grouped as 1,200.
        QTest::newRow("pages before the read")
            << pdf << std::optional<MediaMetadata>() << std::vector<InspectorRow> {};
        QTest::newRow("pages") << pdf << std::optional(pages)
                               << std::vector<InspectorRow> {{"Pages", "1,200"}};
        // A read that found nothing adds no rows.
        QTest::newRow("nothing read")
            << pdf << std::optional(MediaMetadata {}) << std::vector<InspectorRow> {};

        FileRecord tagged = record("b.jpg", 10, FileCategory::images);
        // The tags keep their order; underscores become spaces, the first letter is capitalised,
        // and the tags are joined with commas.
        tagged.tags = {"sunset_sunrise", "night_sky"};
        tagged.deviceMake = "Apple";
        tagged.deviceModel = "iPhone 15 Pro";
        QTest::newRow("device and tags") << tagged << std::optional<MediaMetadata>()
                                         << std::vector<InspectorRow> {{"Device", "iPhone 15 Pro"},
                                                {"Tags", "Sunset, Night sky"}};
    }

    void details()
    {
        QFETCH(FileRecord, file);
        QFETCH(std::optional<MediaMetadata>, media);
        QFETCH(std::vector<InspectorRow>, rows);
        QCOMPARE(detailRows(file, media), rows);
    }

    void device_data()
    {
        QTest::addColumn<std::optional<std::string>>("make");
        QTest::addColumn<std::optional<std::string>>("model");
        QTest::addColumn<std::optional<QString>>("name");
        using S = std::optional<std::string>;
        using Q = std::optional<QString>;
        QTest::newRow("apple") << S("Apple") << S("iPhone 15 Pro") << Q("iPhone 15 Pro");
        // The make is dropped when the model already contains it, even in another letter case, as
        // the NIKON row shows. Otherwise make and model are joined with a space.
        QTest::newRow("model names make") << S("Canon") << S("Canon EOS R5") << Q("Canon EOS R5");
        QTest::newRow("both") << S("SONY") << S("ILCE-7M3") << Q("SONY ILCE-7M3");
        // The first row's make is dropped although the model does not contain it, and its
        // lower-case spelling here is kept, so that rule matches case-sensitively.
        QTest::newRow("case-sensitive apple") << S("apple") << S("iPhone") << Q("apple iPhone");
        QTest::newRow("other case contains") << S("NIKON") << S("Nikon Z6") << Q("Nikon Z6");
        QTest::newRow("model only") << S() << S("Pixel 8") << Q("Pixel 8");
        QTest::newRow("make only") << S("Fujifilm") << S() << Q("Fujifilm");
        // With neither make nor model there is no name, not an empty one.
        QTest::newRow("neither") << S() << S() << Q();
    }

    void device()
    {
        QFETCH(std::optional<std::string>, make);
        QFETCH(std::optional<std::string>, model);
        QFETCH(std::optional<QString>, name);
        QCOMPARE(deviceName(make, model), name);
    }

    // A link only for web addresses: a download's recorded origin is outside input, and a click
    // must never open a local file or hand a command to another handler.
    void address_data()
    {
        QTest::addColumn<std::optional<std::string>>("source");
        QTest::addColumn<QString>("text");
        using S = std::optional<std::string>;
        QTest::newRow("https") << S("https://files.example.com/a/b.pdf?x=1") << "files.example.com";
        QTest::newRow("http") << S("http://example.org/x") << "example.org";
        // The scheme is matched without regard to case, and the shown host is lower-cased.
        QTest::newRow("upper-case scheme") << S("HTTPS://Example.org/x") << "example.org";
        QTest::newRow("none") << S() << "";
        QTest::newRow("not an address") << S("hello world") << "";
        // A scheme that only starts with "http" is refused, so matching a prefix is not enough.
        QTest::newRow("http-like scheme") << S("httpx://evil.example/run") << "";
        QTest::newRow("file") << S("file:///home/ann/.bashrc") << "";
        QTest::newRow("script") << S("javascript:alert(1)") << "";
        QTest::newRow("ftp") << S("ftp://example.org/file") << "";
        QTest::newRow("mail") << S("mailto:ann@example.org") << "";
    }

    void address()
    {
        QFETCH(std::optional<std::string>, source);
        QFETCH(QString, text);
        const auto link = addressLink(source);
        // A link exists exactly when a host text is expected. Its help is the full source, and its
        // URL always starts with an http scheme.
        QCOMPARE(link.has_value(), !text.isEmpty());
        if (link) {
            QCOMPARE(link->text, text);
            QCOMPARE(link->help, QString::fromStdString(*source));
            QVERIFY(link->url.startsWith("http", Qt::CaseInsensitive));
        }
    }

    void text()
    {
        QCOMPARE(inspectorText(std::nullopt), std::optional<QString>());
        // An empty string gives no text, just as a missing one does.
        QCOMPARE(inspectorText(std::string()), std::optional<QString>());
        QCOMPARE(inspectorText(std::string("Total 42")), std::optional<QString>("Total 42"));
    }

    // The inspected file as QML reads it, what its thumbnail is made from included: a video's
    // thumbnail is never filled, other files' follow the file (undefined).
    void fileReadByName_data()
    {
        QTest::addColumn<FileRecord>("file");
        QTest::addColumn<QVariant>("contentType");
        QTest::addColumn<QVariant>("fillsThumbnail");
        FileRecord video = record("trip.mp4", 100, FileCategory::videos);
        video.contentType = "video/mp4";
        QTest::newRow("video") << video << QVariant(QStringLiteral("video/mp4")) << QVariant(false);
        // An extension with no known type leaves both contentType and fillsThumbnail undefined.
        QTest::newRow("type unknown") << record("notes.xyz", 10) << QVariant() << QVariant();
    }
    void fileReadByName()
    {
        QFETCH(FileRecord, file);
        QFETCH(QVariant, contentType);
        QFETCH(QVariant, fillsThumbnail);
        // viewValue reads each property by name from the QVariant, the way QML would see it.
        const QVariant shown = QVariant::fromValue(InspectorFile::of(file));
        QCOMPARE(viewValue(shown, "url").toString(), QString::fromStdString(file.url()));
        QCOMPARE(viewValue(shown, "path").toString(), QString::fromStdString(file.path));
        QCOMPARE(viewValue(shown, "contentType"), contentType);
        QCOMPARE(
            viewValue(shown, "category").toString(), QString::fromUtf8(file.category.rawValue()));
        // modifiedAt reaches QML as a number, so it is compared as a double.
        QCOMPARE(viewValue(shown, "modifiedAt").toDouble(), file.modifiedAt);
        QCOMPARE(viewValue(shown, "fillsThumbnail"), fillsThumbnail);
    }
};

QTEST_GUILESS_MAIN(InspectorContentTest)
#include "InspectorContentTest.moc"
