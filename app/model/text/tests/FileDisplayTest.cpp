#include <QtTest>

#include "app/model/text/FileDisplay.h"
#include "app/model/text/OneLineName.h"
#include "search/tests/CalendarFixture.h"

using namespace ambrel;
using namespace ambrel::test;

namespace {

// The name is everything after the last slash, and the extension everything after the name's last
// dot. A name without a dot, such as "README", gets no extension.
FileRecord record(const std::string& path = "/home/ann/Documents/plan.pdf")
{
    FileRecord file;
    file.path = path;
    file.name = path.substr(path.rfind('/') + 1);
    const auto dot = file.name.rfind('.');
    if (dot != std::string::npos)
        file.fileExtension = file.name.substr(dot + 1);
    return file;
}

QString text(const std::optional<QString>& value)
{
    return value.value_or(QStringLiteral("<none>"));
}

// An empty column means the field is absent, so it becomes nullopt rather than an empty string.
std::optional<std::string> optionalText(const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    return value.toStdString();
}

} // namespace

class FileDisplayTest : public QObject {
    Q_OBJECT

private slots:
    // Month abbreviations and digit grouping in the expected strings assume US English.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // An app of size 0 is treated as unmeasured and shows an em dash, while a document of size 0
    // reads "Zero KB". Sizes use 1,000-byte units: 1,500 bytes gives "2 KB" and 1,234,567 gives
    // "1.2 MB".
    void sizeTextShowsADashForUnmeasuredApps_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("expected");
        QTest::newRow("app not measured") << "apps" << qint64(0) << "\u2014";
        QTest::newRow("app measured") << "apps" << qint64(1'234'567) << "1.2 MB";
        QTest::newRow("empty document") << "documents" << qint64(0) << "Zero KB";
        QTest::newRow("document") << "documents" << qint64(1'500) << "2 KB";
    }
    void sizeTextShowsADashForUnmeasuredApps()
    {
        QFETCH(QString, category);
        QFETCH(qint64, size);
        QFETCH(QString, expected);
        auto file = record();
        // The optional is dereferenced without a check, so every row must name a valid raw
        // category.
        file.category = *FileCategory::fromRawValue(category.toStdString());
        file.size = size;
        QCOMPARE(sizeText(file), expected);
    }

    // The later of the added and modified times is shown. An empty added column means the record
    // has no added time.
    void dateTextShowsTheLaterOfAddedAndModified_data()
    {
        QTest::addColumn<QString>("modified");
        QTest::addColumn<QString>("added"); // empty: none
        QTest::addColumn<QString>("expected");
        QTest::newRow("added later") << "2024-01-05T10:00"
                                     << "2024-03-02T09:00"
                                     << "Mar 2, 2024";
        QTest::newRow("added earlier") << "2024-01-05T10:00"
                                       << "2023-12-24T09:00"
                                       << "Jan 5, 2024";
        QTest::newRow("no added date") << "2024-01-05T10:00"
                                       << ""
                                       << "Jan 5, 2024";
        // Late in the evening in Warsaw is already the next day in UTC: the zone decides.
        QTest::newRow("local day") << "2024-06-30T23:30"
                                   << ""
                                   << "Jun 30, 2024";
    }
    void dateTextShowsTheLaterOfAddedAndModified()
    {
        QFETCH(QString, modified);
        QFETCH(QString, added);
        QFETCH(QString, expected);
        const Calendar warsaw = calendarIn("Europe/Warsaw");
        auto file = record();
        file.modifiedAt = localInstant(warsaw, modified);
        // addedAt is left unset when the row gives none, which is the case where only the
        // modification time can count.
        if (!added.isEmpty())
            file.addedAt = localInstant(warsaw, added);
        QCOMPARE(dateText(file, warsaw), expected);
    }

    // NaN and a time as far out as 1e300 cannot be turned into a day, so the text is empty.
    void dateTextOfAnImpossibleDateIsEmpty()
    {
        auto file = record();
        file.modifiedAt = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(dateText(file, calendarIn("UTC")), QString());
        file.modifiedAt = 1e300;
        QCOMPARE(dateText(file, calendarIn("UTC")), QString());
    }

    // With the time flag, only the leading date and the "3:04" clock text are checked, so the
    // separator between them and the AM/PM form are left open.
    void dateWithTime()
    {
        const Calendar warsaw = calendarIn("Europe/Warsaw");
        const double instant = localInstant(warsaw, "2024-01-05T15:04");
        QCOMPARE(abbreviatedDateText(instant, warsaw), QStringLiteral("Jan 5, 2024"));
        QVERIFY(abbreviatedDateText(instant, warsaw, true).startsWith("Jan 5, 2024"));
        QVERIFY(abbreviatedDateText(instant, warsaw, true).contains("3:04"));
    }

    // A screenshot reads "Screenshot" whatever its type. A known MIME type gets its description.
    // An unknown type, or an identifier that is not a MIME type, falls to the upper-cased
    // extension. With neither a type nor an extension the kind is "Document".
    void kindText_data()
    {
        QTest::addColumn<bool>("screenshot");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("screenshot whatever its type") << true << "image/png"
                                                      << "/a/Screenshot.png"
                                                      << "Screenshot";
        QTest::newRow("described type") << false << "application/pdf"
                                        << "/a/plan.pdf"
                                        << "PDF document";
        QTest::newRow("unknown type falls to extension") << false << "application/x-nothing-known"
                                                         << "/a/data.xyz"
                                                         << "XYZ";
        QTest::newRow("identifier that is no MIME type") << false << "com.apple.rtfd"
                                                         << "/a/notes.rtfd"
                                                         << "RTFD";
        QTest::newRow("no type, extension") << false << ""
                                            << "/a/data.xyz"
                                            << "XYZ";
        QTest::newRow("neither") << false << ""
                                 << "/a/README"
                                 << "Document";
    }
    void kindText()
    {
        QFETCH(bool, screenshot);
        QFETCH(QString, contentType);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        auto file = record(path.toStdString());
        file.isScreenshot = screenshot;
        file.contentType = optionalText(contentType);
        QCOMPARE(ambrel::kindText(file), expected);
    }

    void sourceTextAndSymbol_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("screenshot");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        // clang-format off
        QTest::newRow("website with host") << "web" << "example.com" << "" << "" << false
            << "/a/x.pdf" << "documents" << "example.com" << "globe";
        QTest::newRow("website without host") << "web" << "" << "" << "" << false
            << "/a/x.pdf" << "documents" << "Website" << "globe";
        QTest::newRow("known source") << "gmail" << "mail.google.com" << "" << "" << false
            << "/a/x.pdf" << "documents" << "Gmail" << "envelope";
        QTest::newRow("source without a symbol") << "made-up-source" << "" << "" << "" << false
            << "/a/x.pdf" << "documents" << "made-up-source" << "arrow.down.circle";
        QTest::newRow("source wins over camera") << "slack" << "" << "Apple" << "iPhone 15" << false
            << "/a/x.jpg" << "images" << "Slack" << "number";
        QTest::newRow("phone in any case") << "" << "" << "Apple" << "my IPHONE 12" << false
            << "/a/x.jpg" << "images" << "<none>" << "iphone";
        QTest::newRow("other model falls to make") << "" << "" << "Canon" << "EOS R6" << false
            << "/a/x.jpg" << "images" << "<none>" << "camera";
        QTest::newRow("make only") << "" << "" << "Canon" << "" << false
            << "/a/x.jpg" << "images" << "<none>" << "camera";
        QTest::newRow("screenshot") << "" << "" << "" << "" << true
            << "/a/Screenshot.png" << "images" << "<none>" << "camera.viewfinder";
        QTest::newRow("screen recording") << "" << "" << "" << "" << false
            << "/a/Screen Recording 2024-01-01.mov" << "videos" << "<none>" << "record.circle";
        QTest::newRow("recording prefix is case-sensitive") << "" << "" << "" << "" << false
            << "/a/screen recording 2024.mov" << "videos" << "<none>" << "<none>";
        QTest::newRow("recording prefix needs a video") << "" << "" << "" << "" << false
            << "/a/Screen Recording notes.txt" << "documents" << "<none>" << "<none>";
        QTest::newRow("ordinary document") << "" << "" << "" << "" << false
            << "/a/x.pdf" << "documents" << "<none>" << "<none>";
        // clang-format on
    }
    void sourceTextAndSymbol()
    {
        QFETCH(QString, source);
        QFETCH(QString, host);
        QFETCH(QString, make);
        QFETCH(QString, model);
        QFETCH(bool, screenshot);
        QFETCH(QString, path);
        QFETCH(QString, category);
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        auto file = record(path.toStdString());
        file.source = optionalText(source);
        file.sourceHost = optionalText(host);
        file.deviceMake = optionalText(make);
        file.deviceModel = optionalText(model);
        file.isScreenshot = screenshot;
        file.category = *FileCategory::fromRawValue(category.toStdString());
        // The fetched QString named text hides the helper in this scope, so the helper is reached
        // through the global scope.
        QCOMPARE(::text(sourceText(file)), text);
        QCOMPARE(::text(sourceSymbol(file)), symbol);
    }

    // Icon names run from most specific to generic and always end in the generic file icon. An
    // unknown or missing content type leaves only that icon.
    void iconNamesEndInTheGenericFileIcon()
    {
        auto file = record();
        file.contentType = "application/pdf";
        QCOMPARE(iconNames(file),
            QStringList({"application-pdf", "x-office-document", "application-x-generic"}));
        file.contentType = "application/x-nothing-known";
        QCOMPARE(iconNames(file), QStringList({"application-x-generic"}));
        file.contentType.reset();
        QCOMPARE(iconNames(file), QStringList({"application-x-generic"}));
    }

    // Line breaks of every kind show as one visible symbol each; the rest stays as it is.
    void oneLineName_data()
    {
        // CR LF counts as one break, while two line feeds give two symbols. Tabs and right-to-left
        // letters pass through unchanged.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "report.pdf"
                               << "report.pdf";
        QTest::newRow("line feed")
            << "first\nsecond.txt" << QStringLiteral("first\u23CEsecond.txt");
        QTest::newRow("carriage return and line feed")
            << "first\r\nsecond.txt" << QStringLiteral("first\u23CEsecond.txt");
        QTest::newRow("two line feeds") << "a\n\nb.txt" << QStringLiteral("a\u23CE\u23CEb.txt");
        QTest::newRow("lone carriage return") << "a\rb" << QStringLiteral("a\u23CEb");
        QTest::newRow("trailing break") << "notes.txt\n" << QStringLiteral("notes.txt\u23CE");
        QTest::newRow("unicode separators")
            << QStringLiteral("a\u2028b\u2029c\u0085d") << QStringLiteral("a\u23CEb\u23CEc\u23CEd");
        QTest::newRow("tab stays") << "a\tb"
                                   << "a\tb";
        QTest::newRow("right to left")
            << QStringLiteral("\u05D3\u05D5\u05D7.pdf") << QStringLiteral("\u05D3\u05D5\u05D7.pdf");
    }
    void oneLineName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(ambrel::oneLineName(name), expected);
    }

    // A path inside the home folder shows with "~", and a trailing slash on home makes no
    // difference. When the path is the home folder itself, its parent is shown. A file at the root
    // shows "/".
    void abbreviatedFolderPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in a home subfolder") << "/home/ann/Downloads/a.pdf"
                                             << "/home/ann"
                                             << "~/Downloads";
        QTest::newRow("directly in home") << "/home/ann/a.pdf"
                                          << "/home/ann"
                                          << "~";
        QTest::newRow("home with trailing slash") << "/home/ann/Docs/a.pdf"
                                                  << "/home/ann/"
                                                  << "~/Docs";
        QTest::newRow("other volume") << "/media/usb/a.pdf"
                                      << "/home/ann"
                                      << "/media/usb";
        // Only whole components count: anna's folder is not inside ann's home.
        QTest::newRow("longer sibling name") << "/home/anna/Docs/a.pdf"
                                             << "/home/ann"
                                             << "/home/anna/Docs";
        QTest::newRow("sibling of home itself") << "/home/annex/a.pdf"
                                                << "/home/ann"
                                                << "/home/annex";
        QTest::newRow("home itself as a package") << "/home/ann"
                                                  << "/home/ann"
                                                  << "/home";
        QTest::newRow("file at the root") << "/a.pdf"
                                          << "/home/ann"
                                          << "/";
    }
    void abbreviatedFolderPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        QCOMPARE(ambrel::abbreviatedFolderPath(path.toStdString(), home.toStdString()), expected);
    }

    // The one-argument form takes the folder from the record's path and the home from
    // QDir::homePath, so this row holds wherever the tests run.
    void abbreviatedFolderPathReadsTheUsersHome()
    {
        const QString home = QDir::homePath();
        QCOMPARE(ambrel::abbreviatedFolderPath(record((home + "/Music/a.mp3").toStdString())),
            QStringLiteral("~/Music"));
    }
};

QTEST_GUILESS_MAIN(FileDisplayTest)
#include "FileDisplayTest.moc"
