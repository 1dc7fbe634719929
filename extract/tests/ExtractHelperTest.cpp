#include "extract/tests/ExtractionFixtures.h"
#include "index/extraction/ExtractClient.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using namespace ambrel;
using namespace std::chrono_literals;

namespace {

const std::string data = AMBREL_SOURCE_DIR "/extract/tests/data";

// The helper links every decoder, and under the sanitizers on a machine busy with other test
// suites its start or an OCR or classifier pass took over a minute: only a start or a
// read that never ends should count as a failure where the reading itself is tested.
ExtractClient::Options helperOptions(std::chrono::milliseconds timeLimit = 180s)
{
    ExtractClient::Options options;
    options.program = AMBREL_EXTRACT_HELPER;
    options.timeLimit = timeLimit;
    options.startLimit = 180s;
    return options;
}

using fixtures::target;

// The columns of a table of files: a fixture, the bytes of it kept (or fixtures::wholeFile), and
// the category and extension it is read as.
void addFileColumns()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("ext");
}

// The current row's file, copied into `dir` as the row says.
ExtractionTarget rowFile(const QTemporaryDir& dir)
{
    QFETCH(QString, source);
    QFETCH(int, keep);
    QFETCH(QString, category);
    QFETCH(QString, ext);
    const auto path
        = fixtures::damagedCopy(dir, data + "/" + source.toStdString(), keep, ext.toStdString());
    return target(path, category.toStdString(), ext.toStdString());
}

} // namespace

// The real helper, end to end: what it reads and how it copes with hostile files.
class ExtractHelperTest : public QObject {
    Q_OBJECT

private slots:
    void readsContentAndMedia()
    {
        ExtractClient client(helperOptions());
        const auto text = client.content(target(data + "/text.png", "images", "png"));
        QVERIFY(text.answered && text.value && text.value->text);
        QCOMPARE(*text.value->text, std::string("Invoice number 4721\nQuarterly budget review"));

        const auto video = client.media(target(data + "/rotated.mp4", "videos", "mov"));
        QVERIFY(video.answered && video.value);
        QCOMPARE(video.value->pixelWidth, std::optional<std::int64_t>(48));
        QCOMPARE(video.value->deviceModel, std::optional<std::string>("Phone 7"));

        const auto pdf = client.content(target(data + "/text.pdf", "documents", "pdf"));
        QVERIFY(pdf.value && pdf.value->text->starts_with("Annual report"));
        QCOMPARE(client.startCount(), 1);
    }

    void tagsFromTheConfiguredModel()
    {
        QTemporaryDir dir;
        QImage red(120, 80, QImage::Format_RGB32);
        red.fill(QColor(240, 20, 20));
        const QString path = dir.filePath("red.png");
        QVERIFY(red.save(path));
        auto options = helperOptions();
        options.classifierFolder = data + "/classifier";
        ExtractClient client(options);
        const auto answer = client.content(target(path.toStdString(), "images", "png"));
        QVERIFY(answer.value);
        QCOMPARE(answer.value->tags, std::vector<std::string> {"dog"});
        QVERIFY(!answer.value->text);

        // Without a model there are no tags, and nothing fails.
        ExtractClient plain(helperOptions());
        QCOMPARE(plain.content(target(path.toStdString(), "images", "png")).value,
            std::optional<ExtractedContent>());
    }

    // The helper for the text of images and PDFs, which links neither OpenCV's image-file reader
    // nor the media readers, reads as the one with every decoder: the same text, the same tags
    // from the configured model, the same refusals. It is asked alone (no helper with every
    // decoder to fall back on), so each answer is its own.
    void contentHelperReadsAsTheFullHelper_data()
    {
        addFileColumns();
        QTest::newRow("screenshot") << "text.png" << fixtures::wholeFile << "images"
                                    << "png";
        QTest::newRow("photo turned upright") << "rotated.jpg" << fixtures::wholeFile << "images"
                                              << "jpg";
        QTest::newRow("photo upside down") << "upside-down.jpg" << fixtures::wholeFile << "images"
                                           << "jpg";
        QTest::newRow("PDF text") << "text.pdf" << fixtures::wholeFile << "documents"
                                  << "pdf";
        QTest::newRow("scanned PDF") << "scanned.pdf" << fixtures::wholeFile << "documents"
                                     << "pdf";
        QTest::newRow("30,000 px PNG") << "huge.png" << fixtures::wholeFile << "images"
                                       << "png";
        QTest::newRow("truncated JPEG") << "rotated.jpg" << 200 << "images"
                                        << "jpg";
    }
    void contentHelperReadsAsTheFullHelper()
    {
        QTemporaryDir dir;
        const auto file = rowFile(dir);
        auto options = helperOptions();
        options.classifierFolder = data + "/classifier";
        ExtractClient full(options);
        options.program = "/nonexistent/ambrel-extract";
        options.contentProgram = AMBREL_EXTRACT_CONTENT_HELPER;
        ExtractClient content(options);

        const auto expected = full.content(file);
        const auto answer = content.content(file);
        QVERIFY(expected.answered && answer.answered);
        QCOMPARE(answer.value, expected.value);
        QCOMPARE(content.startCount(), 1);
    }

    // A PDF whose forms nest ten deep overruns the time limit: nothing found, and the next
    // file is read by a new helper.
    void pdfBombEndsAsNothingFound()
    {
        ExtractClient client(helperOptions(3s));
        QElapsedTimer timer;
        timer.start();
        const auto bomb = client.content(target(data + "/bomb.pdf", "documents", "pdf"));
        QVERIFY(bomb.answered);
        QVERIFY(!bomb.value);
        QVERIFY(timer.elapsed() < 20'000);
        const auto next = client.content(target(data + "/text.pdf", "documents", "pdf"));
        QVERIFY(next.value && next.value->text);
    }

    void hostileFiles_data()
    {
        addFileColumns();
        QTest::newRow("30,000 px PNG") << "huge.png" << fixtures::wholeFile << "images"
                                       << "png";
        QTest::newRow("truncated JPEG") << "rotated.jpg" << 200 << "images"
                                        << "jpg";
        QTest::newRow("truncated video") << "rotated.mp4" << 1500 << "videos"
                                         << "mp4";
        QTest::newRow("zero-length audio") << "tone.wav" << 0 << "music"
                                           << "wav";
        QTest::newRow("truncated scanned PDF") << "scanned.pdf" << 4000 << "documents"
                                               << "pdf";
        QTest::newRow("binary as text") << "rotated.mp4" << fixtures::wholeFile << "documents"
                                        << "csv";
    }
    void hostileFiles()
    {
        QTemporaryDir dir;
        const auto file = rowFile(dir);
        ExtractClient client(helperOptions(30s));
        const auto content = client.content(file);
        const auto media = client.media(file);
        QVERIFY(content.answered && media.answered);
        QVERIFY(!content.value);
        QCOMPARE(client.startCount(), 1); // refused, not crashed
    }
};

QTEST_GUILESS_MAIN(ExtractHelperTest)
#include "ExtractHelperTest.moc"
