/*
 * Tests ContentExtractor from its small pieces up to whole files: text normalization and its
 * character limit, page render sizes, plain-text reading, dispatch by category and extension, text
 * recognition in images, HEIC and scanned PDFs, PDF text-layer limits, reading a huge sparse PDF
 * under a memory cap, classifier tags, and refusal of damaged input. The helper write() puts
 * fixture bytes in a temporary folder. pdfWithPages builds a complete PDF by hand, so page count,
 * line text and font size are exact. FixedClassifier makes tag selection deterministic. Each
 * data-driven slot has a *_data twin that fills the rows it fetches.
 */
#include "extract/readers/ContentExtractor.h"
#include "extract/readers/ImageClassifier.h"
#include "extract/readers/MediaMetadataReader.h"
#include "extract/tests/ExtractionFixtures.h"
#include "search/Text.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ambrel;

namespace {

// The folder of fixture files; rows join it with a file name such as text.pdf.
const std::string data = AMBREL_TEST_DATA;

using fixtures::target;

// Replaces any file of that name. The ofstream temporary is flushed and closed at the end of its
// statement, so the file is complete before the path is returned.
std::string write(const QTemporaryDir& dir, const char* name, const std::string& bytes)
{
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A PDF whose pages each hold the given lines in Helvetica of the given size.
std::string pdfWithPages(const std::vector<std::vector<std::string>>& pages, double fontSize = 9)
{
    std::vector<std::string> objects {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    // Object numbers are 1 for the catalog and 2 for the page tree. Page i gets 3+2i and its
    // content stream 4+2i, and the font comes last: with two pages these are 3 and 5, streams 4
    // and 6, font 7.
    const std::size_t fontObject = 3 + 2 * pages.size();
    for (std::size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back(
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents "
            + std::to_string(4 + 2 * i) + " 0 R /Resources << /Font << /F1 "
            + std::to_string(fontObject) + " 0 R >> >> >>");
        // Text starts at (20,770) with a leading of 1.2 × fontSize, and the T* after each Tj moves
        // down one line. At size 1 this lets 600 lines (720 pt) fit on one 792-pt page.
        std::string content = "BT /F1 " + std::to_string(fontSize) + " Tf 20 770 Td "
            + std::to_string(fontSize * 1.2) + " TL\n";
        for (const auto& line : pages[i])
            content += "(" + line + ") Tj T*\n";
        content += "ET";
        // /Length must equal the stream's byte count between "stream\n" and "\nendstream".
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content
            + "\nendstream");
    }
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    // Each offset is the byte position of the "N 0 obj" header, and N is index+1, matching the
    // references built above.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // The cross-reference table counts object 0, the free-list head, so its size is one more than
    // the number of objects.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const auto offset : offsets) {
        char line[32];
        // Ten zero-padded digits plus " 00000 n \n" make each entry exactly 20 bytes, the fixed
        // width the table needs.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    // startxref holds the byte offset of the "xref" keyword recorded above.
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// Ignores the image and returns the same observations on every call.
class FixedClassifier final : public ImageClassifier {
public:
    explicit FixedClassifier(std::vector<Observation> observations)
        : observations_(std::move(observations))
    {
    }
    std::vector<Observation> classify(const QImage&) override { return observations_; }

private:
    std::vector<Observation> observations_;
};

} // namespace

// Lets QTest columns and QFETCH carry std::optional<std::string>.
Q_DECLARE_METATYPE(std::optional<std::string>)

class ContentExtractorTest : public QObject {
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<std::string>>("expected");
        QTest::newRow("ends trimmed, inside kept")
            << "  \n first line\n  second  \t\n"
            << std::optional<std::string>("first line\n  second");
        // U+2028, a line separator, counts as white space: nothing remains, so the result is
        // empty.
        QTest::newRow("only white space") << " \n\t\u2028 " << std::optional<std::string>();
        QTest::newRow("empty") << "" << std::optional<std::string>();
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<std::string>, expected);
        QCOMPARE(ContentExtractor::normalize(text.toStdString()), expected);
    }

    // The limit counts user-perceived characters: an "e" with two combining marks is one.
    void normalizeCutsAtFiftyThousandCharacters()
    {
        std::string text;
        // Each unit is "e" plus two combining marks: 1+2+2 = 5 bytes but one grapheme. 50,010
        // units are cut to 50,000 graphemes, or 250,000 bytes, so no cluster is split. ASCII of
        // exactly the limit is kept whole.
        for (int i = 0; i < 50'010; ++i)
            text += "e\u0301\u0323";
        const auto cut = ContentExtractor::normalize(text);
        QVERIFY(cut);
        QCOMPARE(text::graphemeCount(*cut), std::size_t(50'000));
        QCOMPARE(cut->size(), std::size_t(50'000) * 5);
        const std::string ascii(50'000, 'x');
        QCOMPARE(ContentExtractor::normalize(ascii)->size(), ascii.size());
    }

    void renderSize_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("pixelWidth");
        QTest::addColumn<int>("pixelHeight");
        // The longer side maps to 2000 px: A4's shorter side is 595×2000/842 ≈ 1413.3, kept as
        // 1413.
        QTest::newRow("A4") << 595.0 << 842.0 << 1413 << 2000;
        QTest::newRow("letter falls just short") << 612.0 << 792.0 << 1545 << 1999;
        QTest::newRow("under one unit") << 0.5 << 0.5 << 1000 << 1000;
        QTest::newRow("landscape") << 842.0 << 595.0 << 2000 << 1413;
    }
    void renderSize()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, pixelWidth);
        QFETCH(int, pixelHeight);
        const auto size = ContentExtractor::renderSize(width, height);
        QVERIFY(size);
        QCOMPARE(size->first, pixelWidth);
        QCOMPARE(size->second, pixelHeight);
        // A zero or NaN side gives no size at all.
        QVERIFY(!ContentExtractor::renderSize(0, 100));
        QVERIFY(!ContentExtractor::renderSize(std::nan(""), 100));
    }

    void plainText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<std::string>>("expected");
        QTest::newRow("UTF-8, trimmed") << QByteArray("\n  Zażółć gęślą jaźń  \n")
                                        << std::optional<std::string>("Zażółć gęślą jaźń");
        // One invalid byte in 20 is replaced by U+FFFD and kept, but one in 10 rejects the file,
        // so the allowed share lies between these.
        QTest::newRow("1 bad of 20: accepted") << QByteArray(
            "abcdefghijklmnopqrs\xff") << std::optional<std::string>("abcdefghijklmnopqrs\uFFFD");
        QTest::newRow("1 bad of 10: rejected")
            << QByteArray("abcdefghi\xff") << std::optional<std::string>();
        QTest::newRow("NUL counts as bad")
            << QByteArray("abcdefghi\0", 10) << std::optional<std::string>();
        // "hello" as UTF-16 has five NULs in ten bytes, so it is rejected as bad bytes.
        QTest::newRow("UTF-16") << QByteArray("h\0e\0l\0l\0o\0", 10)
                                << std::optional<std::string>();
        QTest::newRow("spaces and newlines")
            << QByteArray(" \n \r\n\t ") << std::optional<std::string>();
        QTest::newRow("empty file") << QByteArray() << std::optional<std::string>();
        QByteArray binary;
        // 131 is odd, so each block of 256 bytes holds every byte value once, sixteen times over
        // in 4096 bytes.
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 131) & 0xFF));
        QTest::newRow("binary") << binary << std::optional<std::string>();
    }
    void plainText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<std::string>, expected);
        QTemporaryDir dir;
        const auto path = write(dir, "note.txt", bytes.toStdString());
        const auto content = ContentExtractor::plainText(path);
        QCOMPARE(content ? content->text : std::optional<std::string>(), expected);
        // Plain text never carries tags.
        if (content)
            QVERIFY(content->tags.empty());
    }

    // Only the first 65,536 bytes are read; a character cut there becomes one U+FFFD.
    void plainTextReadsOnlyTheStart()
    {
        QTemporaryDir dir;
        std::string big;
        // U+0105 is two bytes, so 32,767 of them fill 65,534 bytes. Two of the euro's three bytes
        // fall inside the 65,536-byte window, giving one U+FFFD: 32,767 + 1 = 32,768 graphemes.
        for (int i = 0; i < 32'767; ++i)
            big += "\u0105"; // 65,534 bytes
        big += "\u20ac"; // three bytes, two of them inside the limit
        big += std::string(1'000'000, 'b');
        const auto content = ContentExtractor::plainText(write(dir, "big.md", big));
        QVERIFY(content && content->text);
        QCOMPARE(text::graphemeCount(*content->text), std::size_t(32'768));
        QVERIFY(content->text->ends_with("\u0105\uFFFD"));
    }

    void dispatch_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("cloudOnly");
        QTest::addColumn<QString>("expected"); // a part of the text; empty = absent
        QTest::newRow("text layer")
            << "text.pdf"
            << "documents"
            << "pdf" << false << "Annual report of the garden club\n\nSecond page about tomatoes";
        QTest::newRow("txt") << "utf8.txt"
                             << "documents"
                             << "txt" << false << "Zażółć gęślą jaźń — grocery list";
        QTest::newRow("rtf is not read") << "utf8.txt"
                                         << "documents"
                                         << "rtf" << false << "";
        QTest::newRow("cloud-only") << "utf8.txt"
                                    << "documents"
                                    << "txt" << true << "";
        QTest::newRow("PDF bytes under an image category are read as an image")
            << "text.pdf"
            << "images"
            << "pdf" << false << "";
    }
    void dispatch()
    {
        QFETCH(QString, file);
        QFETCH(QString, category);
        QFETCH(QString, ext);
        QFETCH(bool, cloudOnly);
        QFETCH(QString, expected);
        auto record
            = target(data + "/" + file.toStdString(), category.toStdString(), ext.toStdString());
        record.isCloudOnly = cloudOnly;
        // canExtract holds only for local files whose category is images or whose extension is pdf
        // or txt. In the last row it holds, but decoding PDF bytes as an image yields nothing.
        QCOMPARE(ContentExtractor::canExtract(record),
            !cloudOnly && (category == "images" || ext == "pdf" || ext == "txt"));
        // With a null classifier only text is sought, never tags.
        const auto content = ContentExtractor::text(record, nullptr);
        if (expected.isEmpty()) {
            QVERIFY(!content);
        } else {
            QVERIFY(content && content->text);
            QCOMPARE(QString::fromStdString(*content->text), expected);
        }
    }

    void recognizesRenderedText()
    {
        const auto content
            = ContentExtractor::text(target(data + "/text.png", "images", "png"), nullptr);
        QVERIFY(content && content->text);
        QCOMPARE(QString::fromStdString(*content->text),
            QStringLiteral("Invoice number 4721\nQuarterly budget review"));
        QVERIFY(content->tags.empty());
    }

    void recognizesHeic()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("text.heic").toStdString();
        // writeHeic returns false when no HEVC encoder is available, and the test is skipped then.
        if (!fixtures::writeHeic(
                QImage(QString::fromStdString(data + "/text.png")), path, heif_orientation_normal))
            QSKIP("no HEVC encoder");
        const auto content = ContentExtractor::text(target(path, "images", "heic"), nullptr);
        QVERIFY(content && content->text);
        QVERIFY2(content->text->find("Invoice number 4721") != std::string::npos,
            content->text->c_str());
    }

    void recognizesScannedPdf()
    {
        const auto content
            = ContentExtractor::text(target(data + "/scanned.pdf", "documents", "pdf"), nullptr);
        QVERIFY(content && content->text);
        QVERIFY2(content->text->find("Scanned contract page") != std::string::npos,
            content->text->c_str());
        QVERIFY(content->text->find("Warsaw") != std::string::npos);
    }

    // Pages are read until 50,000 characters are reached; the text is then cut to 50,000.
    void pdfTextLayerLimits()
    {
        QTemporaryDir dir;
        std::vector<std::vector<std::string>> pages;
        // Each line is about 63 characters, so a page holds about 1,260. About 40 of the 120 pages
        // reach the 50,000 limit, yet more than one page must have been read.
        for (int page = 1; page <= 120; ++page) {
            std::vector<std::string> lines;
            for (int line = 0; line < 20; ++line)
                lines.push_back("page " + std::to_string(page) + " line " + std::to_string(line)
                    + " lorem ipsum dolor sit amet consectetur adipiscing");
            pages.push_back(lines);
        }
        const auto content
            = ContentExtractor::pdfContent(write(dir, "long.pdf", pdfWithPages(pages)));
        QVERIFY(content && content->text);
        QCOMPARE(text::graphemeCount(*content->text), ContentExtractor::maxCharacters);
        QVERIFY(content->text->starts_with("page 1 line 0 "));
        QVERIFY(content->text->find("page 2 line 0") != std::string::npos);

        // A first page of 60,000 characters ends the reading after it.
        std::vector<std::vector<std::string>> dense {
            std::vector<std::string>(600, std::string(100, 'w')), {"second page"}};
        const auto first
            = ContentExtractor::pdfContent(write(dir, "dense.pdf", pdfWithPages(dense, 1)));
        QVERIFY(first && first->text);
        QCOMPARE(first->text->find("second"), std::string::npos);
        QCOMPARE(text::graphemeCount(*first->text), ContentExtractor::maxCharacters);
    }

    void largePdfsAreReadInPlace()
    {
        // A 3 GiB PDF, sparse on disk: a one-page document at the start and its
        // cross-reference pointer again at the very end. It is read in a child process whose
        // address space allows only 512 MiB more than it already holds, so a reader that maps
        // or copies the file finds nothing; one that reads the parts it needs finds the page.
        QTemporaryDir dir;
        const std::string pdf = pdfWithPages({{"Sparse but whole"}});
        // The tail runs from "startxref" to %%EOF. Repeated at the end of the file, it points back
        // to the cross-reference table near the start.
        const std::string tail = pdf.substr(pdf.rfind("startxref"));
        const std::string path = dir.filePath("large.pdf").toStdString();
        {
            std::ofstream out(path, std::ios::binary);
            out << pdf;
            // Seeking past the written bytes leaves a hole, so the file measures exactly 3 GiB
            // while using little disk.
            out.seekp(std::streamoff(3LL << 30) - std::streamoff(tail.size()));
            out << tail;
            QVERIFY(out.good());
        }
        QCOMPARE(QFileInfo(QString::fromStdString(path)).size(), qint64(3LL << 30));

        // The address-space cap is set only in the forked child, leaving the test process
        // unaffected.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // What the address space holds now (a sanitizer reserves terabytes up front).
            std::ifstream status("/proc/self/status");
            std::string line;
            unsigned long long kilobytes = 0;
            while (std::getline(status, line)) {
                if (line.starts_with("VmSize:"))
                    kilobytes = std::stoull(line.substr(7));
            }
            // The current size in bytes plus 512 MiB: for 2,000,000 kB that is 2,048,000,000 +
            // 536,870,912 bytes.
            const rlim_t allowance = (kilobytes << 10) + (512ULL << 20);
            const rlimit limit {allowance, allowance};
            if (kilobytes == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(100);
            const auto content = ContentExtractor::text(target(path, "documents", "pdf"), nullptr);
            const auto media = MediaMetadataReader::read(target(path, "documents", "pdf"));
            const bool textFound
                = content && content->text == std::optional<std::string>("Sparse but whole");
            const bool pagesCounted = media && media->pageCount == std::optional<std::int64_t>(1);
            ::_exit((textFound ? 0 : 1) | (pagesCounted ? 0 : 2));
        }
        int status = 0;
        // Waits for this child only and reads its exit code.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QVERIFY2(WEXITSTATUS(status) != 100, "could not limit the child's address space");
        QVERIFY2(!(WEXITSTATUS(status) & 1), "no text found in the large PDF");
        QVERIFY2(!(WEXITSTATUS(status) & 2), "no page count of the large PDF");
    }

    void tagsFollowTheClassifier()
    {
        QImage blank(64, 64, QImage::Format_RGB32);
        blank.fill(Qt::white);
        // The expected list keeps the classifier's order rather than sorting by confidence. Cat at
        // 0.35 stays while sky at 0.349 is dropped, and the list stops after eight tags.
        std::vector<ImageClassifier::Observation> observations {
            {"dog", 0.9f}, {"cat", 0.35f}, {"sky", 0.349f}};
        for (int i = 0; i < 10; ++i)
            observations.push_back({"label" + std::to_string(i), 0.5f});
        FixedClassifier classifier(observations);
        const auto content = ContentExtractor::recognize(blank, &classifier);
        QVERIFY(content);
        QVERIFY(!content->text);
        const std::vector<std::string> expected {
            "dog", "cat", "label0", "label1", "label2", "label3", "label4", "label5"};
        QCOMPARE(content->tags, expected);

        FixedClassifier unsure({{"sky", 0.2f}});
        const auto record = target(data + "/huge.png", "images", "png");
        // A blank image with no classifier still yields content, but without text.
        QVERIFY(!ContentExtractor::recognize(blank, nullptr)->text);
        // A lone observation of 0.2 is below the cutoff and leaves no tags.
        QCOMPARE(ContentExtractor::recognize(blank, &unsure)->tags, std::vector<std::string>());
    }

    // Decoders must refuse, not crash or exhaust memory.
    void badInput_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("ext");
        // keep is how many bytes of the source the copy holds, as the row names show; wholeFile
        // keeps them all.
        QTest::newRow("30,000 px PNG") << "huge.png" << fixtures::wholeFile << "images"
                                       << "png";
        QTest::newRow("truncated PNG") << "text.png" << 300 << "images"
                                       << "png";
        QTest::newRow("zero-length JPEG") << "rotated.jpg" << 0 << "images"
                                          << "jpg";
        QTest::newRow("truncated PDF") << "text.pdf" << 200 << "documents"
                                       << "pdf";
        QTest::newRow("zero-length PDF") << "text.pdf" << 0 << "documents"
                                         << "pdf";
        // Bytes that do not match their extension or category must also yield no content.
        QTest::newRow("video as image") << "rotated.mp4" << fixtures::wholeFile << "images"
                                        << "mp4";
        QTest::newRow("audio as text") << "tone.wav" << fixtures::wholeFile << "documents"
                                       << "txt";
    }
    void badInput()
    {
        QFETCH(QString, source);
        QFETCH(int, keep);
        QFETCH(QString, category);
        QFETCH(QString, ext);
        QTemporaryDir dir;
        const auto path = fixtures::damagedCopy(
            dir, data + "/" + source.toStdString(), keep, ext.toStdString());
        // Every row expects no content rather than a crash or a partial result.
        QVERIFY(!ContentExtractor::text(
            target(path, category.toStdString(), ext.toStdString()), nullptr));
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(ContentExtractorTest)
#include "ContentExtractorTest.moc"
