// A collection folder's texts, tint, badge and destination.

#include "app/model/library/CollectionFolders.h"

#include <QtTest>

using namespace ambrel;

namespace {

// Builds a summary with the given file count, byte total and number of sample files. The count is
// not tied to the samples, which lets the rows below set the two apart.
CollectionSummary summaryOf(
    ShelfCollection collection, std::int64_t count, std::int64_t bytes, std::size_t samples)
{
    CollectionSummary summary {collection, {count, bytes, 0, {}}};
    for (std::size_t i = 0; i < samples; ++i) {
        FileRecord file;
        // Each sample gets its own path, so the samples stay distinct records.
        file.path = "/home/ann/file" + std::to_string(i);
        summary.summary.samples.push_back(file);
    }
    return summary;
}

} // namespace

class CollectionFoldersTest : public QObject {
    Q_OBJECT

private slots:
    // Fixes the default locale to US English, so counts and sizes, grouping commas included, come
    // out the same in every run.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // "+N" counts the files beyond the samples, at most 99; none when the samples are all.
    void badge_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("badge");
        QTest::newRow("all shown") << qint64(3) << 3 << "";
        QTest::newRow("fewer than three") << qint64(2) << 2 << "";
        // The badge is the count minus the samples: 4 − 3 = 1 gives "+1" and 102 − 3 = 99 gives
        // "+99", while 250 − 3 = 247 is held at "+99".
        QTest::newRow("one more") << qint64(4) << 3 << "+1";
        QTest::newRow("99 more") << qint64(102) << 3 << "+99";
        QTest::newRow("capped") << qint64(250) << 3 << "+99";
        // A count below the samples (a file indexed between the two reads) shows none.
        QTest::newRow("count behind") << qint64(1) << 3 << "";
    }
    void badge()
    {
        QFETCH(qint64, count);
        QFETCH(int, samples);
        QFETCH(QString, badge);
        const CollectionFolder folder = collectionFolder(
            summaryOf(ShelfCollection::pdfs, count, 0, static_cast<std::size_t>(samples)));
        QCOMPARE(folder.moreText, badge);
        // Every sample in the summary reaches the folder, so the two numbers match.
        QCOMPARE(folder.samples.size(), static_cast<std::size_t>(samples));
    }

    void texts()
    {
        const CollectionFolder folder
            = collectionFolder(summaryOf(ShelfCollection::downloadedDocuments, 12, 3'400'000, 3));
        QCOMPARE(folder.title, QString("Downloaded"));
        QCOMPARE(folder.countText, QString("12 files"));
        // 3,400,000 bytes read as 3.4 MB, a megabyte here being a million bytes.
        QCOMPARE(folder.sizeText, QString("3.4 MB"));
        // The accessible name joins the title, the count and the size with commas.
        QCOMPARE(folder.accessibleName, QString("Downloaded, 12 files, 3.4 MB"));
        QCOMPARE(folder.help, QString("Show the files in Downloaded"));
        // The tint must equal what collectionTint gives for the same collection.
        QCOMPARE(folder.tint, collectionTint(ShelfCollection::downloadedDocuments));
        QCOMPARE(folder.destination, Destination::collection(ShelfCollection::downloadedDocuments));
    }

    // One folder per summary, in the model's order.
    void order()
    {
        const auto folders = collectionFolders({summaryOf(ShelfCollection::pdfs, 1, 1, 1),
            summaryOf(ShelfCollection::screenshots, 2, 2, 2)});
        QCOMPARE(folders.size(), std::size_t(2));
        // The collections are built from enum values, so that QCOMPARE compares two values of one
        // type.
        QCOMPARE(folders[0].collection, ShelfCollection(ShelfCollection::pdfs));
        QCOMPARE(folders[1].collection, ShelfCollection(ShelfCollection::screenshots));
    }
};

QTEST_GUILESS_MAIN(CollectionFoldersTest)
#include "CollectionFoldersTest.moc"
