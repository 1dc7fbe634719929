/*
 * Checks FileKind, a value that is either a FileCategory, one of several fixed kinds, or a file
 * extension. The tests cover each kind's extension set, alias expansion for single extensions,
 * generated and fixed titles, equality and hashing across kinds, the payload accessors, the
 * known-extension list and the screen recording name prefixes. The lowerCased tests from TextCase
 * sit here too, since both depend on full Unicode case mapping.
 */
#include "core/FileKind.h"
#include "core/TextCase.h"

#include <QTest>

#include <unordered_set>

using namespace ambrel;

using Extensions = std::set<std::string>;

class FileKindTest : public QObject {
    Q_OBJECT

private slots:
    void extensionSets()
    {
        QCOMPARE(FileKind::installer().extensions(),
            std::optional(Extensions {"dmg", "pkg", "mpkg", "deb", "rpm", "flatpak", "flatpakref",
                "snap", "run", "exe", "msi"}));
        QCOMPARE(FileKind::word().extensions(),
            std::optional(Extensions {"doc", "docx", "pages", "odt", "rtf"}));
        QCOMPARE(FileKind::spreadsheet().extensions(),
            std::optional(Extensions {"xls", "xlsx", "numbers", "csv", "ods"}));
        QCOMPARE(FileKind::presentation().extensions(),
            std::optional(Extensions {"ppt", "pptx", "key", "odp"}));
        // Kinds without a fixed extension list give nullopt rather than an empty set.
        QVERIFY(!FileKind::screenshot().extensions());
        QVERIFY(!FileKind::screenRecording().extensions());
        QVERIFY(!FileKind::category(FileCategory::images).extensions());
    }

    void extensionAliases_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("expected");
        // Only the keys of the alias table expand. A member such as "tif", "htm" or "markdown"
        // that is not a key gives just itself, and so does a key in a different case.
        QTest::newRow("jpg") << "jpg" << QStringList {"jpeg", "jpg"};
        QTest::newRow("jpeg") << "jpeg" << QStringList {"jpeg", "jpg"};
        QTest::newRow("tiff") << "tiff" << QStringList {"tif", "tiff"};
        QTest::newRow("tif is no key") << "tif" << QStringList {"tif"};
        QTest::newRow("html") << "html" << QStringList {"htm", "html"};
        QTest::newRow("htm is no key") << "htm" << QStringList {"htm"};
        QTest::newRow("aiff") << "aiff" << QStringList {"aif", "aiff"};
        QTest::newRow("md") << "md" << QStringList {"markdown", "md"};
        QTest::newRow("markdown is no key") << "markdown" << QStringList {"markdown"};
        QTest::newRow("capitals are no key") << "JPG" << QStringList {"JPG"};
        QTest::newRow("pdf") << "pdf" << QStringList {"pdf"};
        // The empty extension still gives a set, holding the empty string.
        QTest::newRow("empty") << "" << QStringList {""};
    }

    void extensionAliases()
    {
        QFETCH(QString, extension);
        QFETCH(QStringList, expected);
        const auto set = FileKind::fileExtension(extension.toStdString()).extensions();
        QVERIFY(set);
        QStringList actual;
        // The set iterates in sorted order, so each expected list is written sorted: "jpeg" before
        // "jpg".
        for (const std::string& e : *set)
            actual << QString::fromStdString(e);
        QCOMPARE(actual, expected);
    }

    void aliasTable()
    {
        QCOMPARE(FileKind::extensionAliases().size(), size_t(6));
        // Each key must be a member of its own set, so expanding an extension always keeps it.
        for (const auto& [key, set] : FileKind::extensionAliases())
            QVERIFY(set.contains(key));
    }

    void titles_data()
    {
        QTest::addColumn<QByteArray>("extension");
        QTest::addColumn<QByteArray>("expected");
        // Titles are the extension upper-cased with a lowercase "s" appended: "7z" becomes "7Zs",
        // digits unchanged.
        QTest::newRow("pdf") << QByteArray("pdf") << QByteArray("PDFs");
        QTest::newRow("digit stays") << QByteArray("7z") << QByteArray("7Zs");
        QTest::newRow("already upper") << QByteArray("PNG") << QByteArray("PNGs");
        QTest::newRow("empty") << QByteArray() << QByteArray("s");
        QTest::newRow("accented") << QByteArray("\xc3\xa9t\xc3\xa9")
                                  << QByteArray("\xc3\x89T\xc3\x89s");
        // Full case mappings may lengthen the text, as the "sharp s grows" and "ligature grows"
        // rows expect. Invalid UTF-8 bytes pass through unchanged while the ASCII letters around
        // them are still upper-cased.
        QTest::newRow("sharp s grows") << QByteArray("stra\xc3\x9f") << QByteArray("STRASSs");
        QTest::newRow("polish") << QByteArray("\xc5\xbc\xc3\xb3\xc5\x82w")
                                << QByteArray("\xc5\xbb\xc3\x93\xc5\x81Ws");
        QTest::newRow("greek final sigma") << QByteArray("\xcf\x82") << QByteArray("\xce\xa3s");
        QTest::newRow("cyrillic") << QByteArray("\xd0\xb4\xd0\xbe\xd0\xba")
                                  << QByteArray("\xd0\x94\xd0\x9e\xd0\x9as");
        QTest::newRow("invalid utf-8 kept") << QByteArray("a\xff\xc3") << QByteArray("A\xff\xc3s");
        // Letters beyond the common European blocks take their full mapping too.
        QTest::newRow("romanian comma below") << QByteArray("\xc8\x99") << QByteArray("\xc8\x98s");
        QTest::newRow("vietnamese") << QByteArray("\xe1\xba\xa1") << QByteArray("\xe1\xba\xa0s");
        QTest::newRow("armenian") << QByteArray("\xd5\xa1") << QByteArray("\xd4\xb1s");
        QTest::newRow("ligature grows") << QByteArray("\xef\xac\x80") << QByteArray("FFs");
    }

    void titles()
    {
        QFETCH(QByteArray, extension);
        QFETCH(QByteArray, expected);
        QCOMPARE(
            QByteArray::fromStdString(FileKind::fileExtension(extension.toStdString()).title()),
            expected);
    }

    void fixedTitles()
    {
        QCOMPARE(FileKind::screenshot().title(), std::string("Screenshots"));
        QCOMPARE(FileKind::screenRecording().title(), std::string("Screen recordings"));
        QCOMPARE(FileKind::installer().title(), std::string("Installers"));
        QCOMPARE(FileKind::word().title(), std::string("Word documents"));
        QCOMPARE(FileKind::spreadsheet().title(), std::string("Spreadsheets"));
        QCOMPARE(FileKind::presentation().title(), std::string("Presentations"));
        // Category kinds reuse the FileCategory title unchanged.
        for (FileCategory category : FileCategory::allCases())
            QCOMPARE(FileKind::category(category).title(), std::string(category.title()));
    }

    void equalityAndHashing()
    {
        const std::hash<FileKind> hash;
        QVERIFY(
            !(FileKind::category(FileCategory::videos) == FileKind::category(FileCategory::music)));
        // Extension equality is case-sensitive.
        QVERIFY(FileKind::fileExtension("pdf") == FileKind::fileExtension("pdf"));
        QVERIFY(!(FileKind::fileExtension("pdf") == FileKind::fileExtension("PDF")));
        QVERIFY(!(FileKind::screenshot() == FileKind::screenRecording()));
        QCOMPARE(hash(FileKind::fileExtension("pdf")), hash(FileKind::fileExtension("pdf")));
        // Eleven values with "pdf" twice give 10 distinct entries, so the empty extension must
        // hash and compare apart from every other kind.
        const std::unordered_set<FileKind> kinds {FileKind::category(FileCategory::images),
            FileKind::category(FileCategory::videos), FileKind::screenshot(),
            FileKind::screenRecording(), FileKind::installer(), FileKind::word(),
            FileKind::spreadsheet(), FileKind::presentation(), FileKind::fileExtension("pdf"),
            FileKind::fileExtension("pdf"), FileKind::fileExtension("")};
        QCOMPARE(kinds.size(), size_t(10));
    }

    void payloads()
    {
        // Each accessor for a payload gives nullopt when the kind is a different case.
        QCOMPARE(FileKind::category(FileCategory::apps).which(), FileKind::Case::category);
        QCOMPARE(FileKind::category(FileCategory::apps).categoryValue(),
            std::optional<FileCategory>(FileCategory::apps));
        QVERIFY(!FileKind::category(FileCategory::apps).extensionValue());
        QCOMPARE(FileKind::fileExtension("md").extensionValue(), std::optional<std::string>("md"));
        QVERIFY(!FileKind::word().categoryValue());
    }

    void knownExtensions()
    {
        const auto& known = FileKind::knownExtensions();
        // 45 lowercase entries. The newer document names are present; the older ones and the short
        // alias forms, such as "tif" and "aif", are not.
        QCOMPARE(known.size(), size_t(45));
        for (const char* present : {"docx", "xlsx", "pptx", "tiff", "aiff", "7z", "vcf"})
            QVERIFY2(known.contains(present), present);
        for (const char* absent : {"doc", "xls", "ppt", "tif", "aif", "PDF"})
            QVERIFY2(!known.contains(absent), absent);
        for (const std::string& extension : known)
            QCOMPARE(lowerCased(extension), extension);
    }

    void screenRecordingPrefixes()
    {
        const auto& prefixes = FileKind::screenRecordingPrefixes();
        QCOMPARE(prefixes.size(), size_t(8));
        QCOMPARE(prefixes.front(), std::string("Screen Recording "));
        QCOMPARE(prefixes.back(), std::string("CleanShot "));
        // Entries 3 and 4 differ only in their apostrophe bytes, so both spellings match.
        QCOMPARE(prefixes[3],
            std::string("Enregistrement de l\xe2\x80\x99\xc3\xa9"
                        "cran "));
        QCOMPARE(prefixes[4],
            std::string("Enregistrement de l'\xc3\xa9"
                        "cran "));
        for (const std::string& prefix : prefixes)
            QVERIFY(prefix.ends_with(' ') && !prefix.ends_with("  "));
        const std::string name = "Screen Recording.mov";
        QVERIFY(std::ranges::none_of(
            prefixes, [&](const std::string& p) { return name.starts_with(p); }));
    }

    void hugeText()
    {
        // 100 * 1024 bytes of two-byte pairs. The title must be exactly one byte longer, since
        // upper-casing keeps this text's byte length and the "s" adds one.
        std::string extension(100 * 1024, '\xc3');
        for (size_t i = 1; i < extension.size(); i += 2)
            extension[i] = '\xa9'; // "é" repeated
        const FileKind kind = FileKind::fileExtension(extension);
        QCOMPARE(kind.title().size(), extension.size() + 1);
        QCOMPARE(kind.extensions(), std::optional(Extensions {extension}));
    }

    void lowerCasing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        // Uses the full mapping, which can change the byte length as in the "dotted capital i"
        // row. Truncated sequences and surrogate bytes are copied through unchanged while the
        // letters around them are still lowered.
        QTest::newRow("ascii") << QByteArray("WWW.Example.COM") << QByteArray("www.example.com");
        QTest::newRow("polish") << QByteArray("\xc5\xbb\xc3\x93\xc5\x81W")
                                << QByteArray("\xc5\xbc\xc3\xb3\xc5\x82w");
        QTest::newRow("dotted capital i") << QByteArray("\xc4\xb0") << QByteArray("i\xcc\x87");
        QTest::newRow("truncated sequence") << QByteArray("A\xe2\x80") << QByteArray("a\xe2\x80");
        QTest::newRow("surrogate bytes kept")
            << QByteArray("\xed\xa0\x80Z") << QByteArray("\xed\xa0\x80z");
        QTest::newRow("vietnamese host")
            << QByteArray("\xc4\x90\xe1\xba\xa0I.VN") << QByteArray("\xc4\x91\xe1\xba\xa1i.vn");
        QTest::newRow("greek final sigma") << QByteArray("\xce\x9f\xce\x94\xce\x9f\xce\xa3")
                                           << QByteArray("\xce\xbf\xce\xb4\xce\xbf\xcf\x82");
        QTest::newRow("georgian") << QByteArray("\xe1\xb2\x90") << QByteArray("\xe1\x83\x90");
    }

    void lowerCasing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(lowerCased(text.toStdString())), expected);
    }
};

// Runs without a GUI application; the .moc include is needed for the Q_OBJECT class defined in
// this file.
QTEST_GUILESS_MAIN(FileKindTest)
#include "FileKindTest.moc"
