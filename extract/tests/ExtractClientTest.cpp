#include "index/extraction/ExtractClient.h"
#include "extract/readers/FeaturePrintMaker.h"
#include "index/indexer/TextExtractionTask.h"
#include "index/tidy/tests/PhotoFixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace ambrel;
using namespace std::chrono_literals;

namespace {

// The stand-in links every decoder library and runs under the sanitizers: it takes about a
// second to start on an idle machine and several while the other tests run beside it, so the
// start limit is generous (only a silent helper waits for it). A well-behaved file is answered
// within milliseconds of the request, so the time limit is what a hanging file costs.
ExtractClient::Options fakeOptions(std::chrono::milliseconds timeLimit = 5s)
{
    ExtractClient::Options options;
    options.program = AMBREL_FAKE_HELPER;
    options.timeLimit = timeLimit;
    options.startLimit = 60s;
    return options;
}

ExtractionTarget file(const std::string& name)
{
    return {"/fake/" + name, "documents", "txt", false, 0};
}

// The stand-in for every file, and the real plain-text helper beside it: a file the stand-in
// reads has its own path for text, one the plain-text helper reads has what the file holds.
ExtractClient::Options withPlainTextHelper()
{
    auto options = fakeOptions();
    options.plainTextProgram = AMBREL_EXTRACT_TEXT_HELPER;
    return options;
}

// A file named `name` in `folder` holding `text`.
std::string written(const QTemporaryDir& folder, const std::string& name, const std::string& text)
{
    const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path) << text;
    return path;
}

// The nice values of this process's children that run a helper.
std::vector<int> helperNiceValues()
{
    std::vector<int> values;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.find("(ambrel-extract") == std::string::npos)
            continue;
        // Fields after the name, which ends at the last ')': state, parent, ... nice is the 17th.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::vector<std::string> field(17);
        for (auto& value : field)
            fields >> value;
        if (std::stoi(field[1]) == ::getpid())
            values.push_back(std::stoi(field[16]));
    }
    return values;
}

} // namespace

class ExtractClientTest : public QObject {
    Q_OBJECT

private slots:
    // Prints asked for many at once are those asked for one at a time, in order; a file that
    // crashes or hangs the helper costs itself, and the files sent after it go to a fresh one.
    void featurePrintsAskedAhead()
    {
        QTemporaryDir dir;
        std::vector<ExtractionTarget> files;
        std::vector<std::optional<FeaturePrint::Data>> expected;
        const auto add = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
            const std::string path = written(dir, name, std::string(bytes.begin(), bytes.end()));
            files.push_back({path, "images", "jpg", false, 0});
            expected.push_back(name.starts_with("crash.") || name.starts_with("hang.")
                    ? std::nullopt
                    : FeaturePrintMaker::ofFile(path));
        };
        const std::vector<std::uint8_t> notAnImage(20000, 'x');
        for (unsigned photo = 0; photo < 40; ++photo) {
            add("photo" + std::to_string(photo) + ".jpg",
                photo % 3 ? notAnImage : test::originalPhoto(8000 + photo));
            if (photo == 5)
                add("crash.jpg", test::originalPhoto(8100));
            if (photo == 25)
                add("hang.jpg", test::originalPhoto(8101));
        }
        QVERIFY(expected.front());

        ExtractClient client(fakeOptions());
        const auto answers = client.featurePrints(files);
        QCOMPARE(answers.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            QVERIFY2(answers[i].answered, files[i].path.c_str());
            QVERIFY2(answers[i].value == expected[i], files[i].path.c_str());
        }
        QCOMPARE(client.startCount(), 3);
        QVERIFY(client.featurePrints({}).empty());
        QCOMPARE(client.featurePrint(files.front()).value, expected.front());
        QCOMPARE(client.startCount(), 3);

        // Without a helper nothing is judged.
        auto options = fakeOptions();
        options.program = "/nonexistent/ambrel-extract";
        ExtractClient missing(options);
        for (const auto& answer : missing.featurePrints(files))
            QVERIFY(!answer.answered);
    }

    // A stop leaves the files not answered yet unjudged, and the next call gets its answers
    // from a helper that has none of the stopped call's left to send.
    void stopEndsFeaturePrintsAskedAhead()
    {
        QTemporaryDir dir;
        const auto photo = test::originalPhoto(8200);
        const std::string bytes(photo.begin(), photo.end());
        std::vector<ExtractionTarget> files;
        for (const char* name : {"a.jpg", "b.jpg", "hang.jpg", "c.jpg"})
            files.push_back({written(dir, name, bytes), "images", "jpg", false, 0});
        ExtractClient client(fakeOptions(120s));
        // The helper is started first: the stop comes while it hangs, long after the two photos
        // before the hanging one were printed.
        QVERIFY(client.featurePrints({files[0]})[0].value);
        std::stop_source stop;
        std::thread stopper([&] {
            std::this_thread::sleep_for(3s);
            stop.request_stop();
        });
        const auto answers = client.featurePrints(files, stop.get_token());
        stopper.join();
        QVERIFY(answers[0].answered && answers[0].value);
        QVERIFY(answers[1].answered && answers[1].value);
        QVERIFY(!answers[2].answered);
        QVERIFY(!answers[3].answered);
        const auto again = client.featurePrints({files[3], files[0]});
        QVERIFY(again[0].value && again[1].value);
        QCOMPARE(again[1].value, answers[0].value);
    }

    // A file that crashes, hangs or garbles the helper is "nothing found"; the next file gets a
    // fresh helper and its answer.
    void badFilesCostOneFile()
    {
        ExtractClient client(fakeOptions());
        const std::vector<std::pair<std::string, bool>> files {{"a", true}, {"crash", false},
            {"b", true}, {"hang", false}, {"c", true}, {"garbage", false}, {"d", true}};
        for (const auto& [name, found] : files) {
            const auto answer = client.content(file(name));
            QVERIFY2(answer.answered, name.c_str());
            QCOMPARE(bool(answer.value), found);
            if (found)
                QCOMPARE(answer.value->text, std::optional<std::string>("/fake/" + name));
        }
        QCOMPARE(client.startCount(), 4);
        QCOMPARE(client.content(file("nothing")).value, std::optional<ExtractedContent>());
        QCOMPARE(client.startCount(), 4); // nothing found is an answer, not a failure
    }

    // A helper that answers out of turn is ended: its extra answer is never taken for another
    // file, and the file in hand costs at most itself.
    void answersOutOfTurnCostTheFileInHand_data()
    {
        QTest::addColumn<QString>("misbehaving");
        QTest::newRow("answers for the next request first") << "other";
        QTest::newRow("answers twice") << "twice";
    }
    void answersOutOfTurnCostTheFileInHand()
    {
        QFETCH(QString, misbehaving);
        ExtractClient client(fakeOptions());
        QVERIFY(client.content(file("a")).value);
        const auto bad = client.content(file(misbehaving.toStdString()));
        QVERIFY(bad.answered);
        if (misbehaving == "other")
            QVERIFY(!bad.value); // its first frame is not the answer to this file
        for (const std::string name : {"b", "c", "d"}) {
            const auto answer = client.content(file(name));
            QVERIFY(answer.answered);
            // Right after the extra answer, a file may cost itself; it never gets another's text.
            if (answer.value || name == "d")
                QCOMPARE(answer.value->text, std::optional<std::string>("/fake/" + name));
        }
        QCOMPARE(client.startCount(), 2);
    }

    void helperRunsWithOneOpenMPThread()
    {
        qputenv("OMP_THREAD_LIMIT", "8");
        ExtractClient client(fakeOptions());
        QCOMPARE(client.content(file("env")).value->text, std::optional<std::string>("1"));
        qunsetenv("OMP_THREAD_LIMIT");
    }

    // No helper to ask: the file is not judged, so it stays waiting.
    void missingOrSilentHelper()
    {
        auto options = fakeOptions();
        options.program = "/nonexistent/ambrel-extract";
        ExtractClient missing(options);
        QVERIFY(!missing.content(file("a")).answered);

        qputenv("FAKE_HELPER_NEVER_READY", "1");
        auto silentOptions = fakeOptions();
        silentOptions.startLimit = 2s; // never ready however long it is given
        ExtractClient silent(silentOptions);
        QVERIFY(!silent.media(file("a")).answered);
        qunsetenv("FAKE_HELPER_NEVER_READY");
    }

    // A stop ends the wait for a hung helper at once and leaves the file unjudged.
    void stopInterruptsTheWait()
    {
        ExtractClient client(fakeOptions(120s));
        // The helper is started first: only the wait for the hung file is timed.
        QVERIFY(client.content(file("warm")).value);
        std::stop_source stop;
        std::thread stopper([&] {
            std::this_thread::sleep_for(300ms);
            stop.request_stop();
        });
        QElapsedTimer timer;
        timer.start();
        const auto answer = client.content(file("hang"), stop.get_token());
        stopper.join();
        QVERIFY(!answer.answered);
        QVERIFY(timer.elapsed() < 30'000); // far below the time limit it would otherwise wait for
        QVERIFY(client.content(file("after")).value);
    }

    // A start of the print helper begun ahead of prints that turn out not to be needed is ended
    // by its stop, however long the helper would take to be ready; the helper is gone.
    void stopEndsAStartAhead()
    {
        qputenv("FAKE_HELPER_NEVER_READY", "1");
        auto options = fakeOptions();
        options.startLimit = std::chrono::hours(1);
        ExtractClient client(options);
        std::stop_source stop;
        std::thread stopper([&] {
            std::this_thread::sleep_for(300ms);
            stop.request_stop();
        });
        const bool started = client.startFeaturePrintHelper(stop.get_token());
        stopper.join();
        qunsetenv("FAKE_HELPER_NEVER_READY");
        QVERIFY(!started);
        QCOMPARE(client.startCount(), 1);
        QCOMPARE(client.runningCount(), 0);
        // A later start is not hindered.
        QVERIFY(client.startFeaturePrintHelper());
        QCOMPARE(client.runningCount(), 1);
    }

    // Only the text of plain-text files goes to the helper without decoders; everything else,
    // whatever its name, goes to the one with them.
    void plainTextGoesToItsOwnHelper_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("cloudOnly");
        QTest::addColumn<bool>("plain");
        QTest::newRow("text") << "documents"
                              << "txt" << false << true;
        QTest::newRow("markdown") << "documents"
                                  << "md" << false << true;
        QTest::newRow("spreadsheet text") << "other"
                                          << "csv" << false << true;
        QTest::newRow("PDF") << "documents"
                             << "pdf" << false << false;
        QTest::newRow("photo") << "images"
                               << "jpg" << false << false;
        QTest::newRow("image with a text extension") << "images"
                                                     << "txt" << false << false;
        QTest::newRow("text kept in the cloud") << "documents"
                                                << "txt" << true << false;
    }
    void plainTextGoesToItsOwnHelper()
    {
        QFETCH(QString, category);
        QFETCH(QString, extension);
        QFETCH(bool, cloudOnly);
        QFETCH(bool, plain);
        QTemporaryDir folder;
        const std::string path = written(folder, "notes." + extension.toStdString(), "plain words");
        const ExtractionTarget target {
            path, category.toStdString(), extension.toStdString(), cloudOnly, 0};

        ExtractClient client(withPlainTextHelper());
        const auto answer = client.content(target);
        QVERIFY(answer.answered && answer.value);
        QCOMPARE(*answer.value->text, plain ? std::string("plain words") : path);
        // Media facts and feature prints are never asked of it.
        QVERIFY(client.media(target).answered);
        QCOMPARE(client.startCount(), plain ? 2 : 1);
        QCOMPARE(client.runningCount(), plain ? 2 : 1);
    }

    // Media facts and thumbnails go to the helper without text recognition and image analysis,
    // the text of images and PDFs to the one without the image-file and media readers, feature
    // prints to the one with every decoder: each request starts the one helper it needs. Which
    // helper answered shows in the answer: the stand-in with every decoder answers text with the
    // file's path, has no media facts and draws one pixel; the media helper has no text or
    // prints; the plain-text and content helpers read what the file says.
    void eachRequestStartsOnlyTheHelperItNeeds_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("helper");
        QTest::newRow("text of plain text") << "content"
                                            << "utf8.txt"
                                            << "plain text";
        QTest::newRow("text of a PDF") << "content"
                                       << "text.pdf"
                                       << "content";
        QTest::newRow("text of a scanned PDF") << "content"
                                               << "scanned.pdf"
                                               << "content";
        QTest::newRow("text of an image") << "content"
                                          << "text.png"
                                          << "content";
        QTest::newRow("media facts of a video") << "media"
                                                << "rotated.mp4"
                                                << "media";
        QTest::newRow("media facts of a photo") << "media"
                                                << "rotated.jpg"
                                                << "media";
        QTest::newRow("thumbnail of a PDF") << "thumbnail"
                                            << "text.pdf"
                                            << "media";
        QTest::newRow("thumbnail of a video") << "thumbnail"
                                              << "plain.mp4"
                                              << "media";
        QTest::newRow("feature print of a photo") << "featurePrint"
                                                  << "rotated.jpg"
                                                  << "every decoder";
    }
    void eachRequestStartsOnlyTheHelperItNeeds()
    {
        QFETCH(QString, request);
        QFETCH(QString, file);
        QFETCH(QString, helper);
        const std::string path = AMBREL_SOURCE_DIR "/extract/tests/data/" + file.toStdString();
        const std::string extension = file.section('.', -1).toStdString();
        const std::string category = extension == "mp4" ? "videos"
            : extension == "jpg" || extension == "png"  ? "images"
                                                        : "documents";
        const ExtractionTarget target {path, category, extension, false, 0};
        auto options = withPlainTextHelper();
        options.mediaProgram = AMBREL_EXTRACT_MEDIA_HELPER;
        options.contentProgram = AMBREL_EXTRACT_CONTENT_HELPER;
        // Text recognition under the sanitizers on a busy machine takes far longer than the
        // stand-in's replies; none of these files hangs.
        options.timeLimit = 180s;
        ExtractClient client(options);

        bool found = false;
        if (request == "content") {
            const auto answer = client.content(target);
            QVERIFY(answer.answered && answer.value && answer.value->text);
            const bool ownPath = *answer.value->text == path;
            QCOMPARE(ownPath, helper == "every decoder");
            found = true;
        } else if (request == "media") {
            found = bool(client.media(target).value);
        } else if (request == "thumbnail") {
            const auto answer = client.thumbnail(target, 64);
            found = answer.value && answer.value->isValid() && answer.value->width > 1;
        } else {
            found = bool(client.featurePrint(target).value);
        }
        QVERIFY(found);
        QCOMPARE(client.startCount(), 1);
        QCOMPARE(client.runningCount(), 1);
    }

    // The helper that draws thumbnails can be started ahead of the first one, which it then
    // draws; one already running is kept, and one that cannot start is tried again by the
    // first thumbnail, which falls back to the helper with every decoder as usual.
    void thumbnailHelperStartsAhead_data()
    {
        QTest::addColumn<QString>("mediaProgram");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("startsAfterDrawing");
        QTest::newRow("started once") << QString(AMBREL_EXTRACT_MEDIA_HELPER) << 1 << true << 1;
        QTest::newRow("asked twice") << QString(AMBREL_EXTRACT_MEDIA_HELPER) << 2 << true << 1;
        QTest::newRow("cannot start")
            << QStringLiteral("/nonexistent/ambrel-extract-media") << 1 << false << 1;
    }
    void thumbnailHelperStartsAhead()
    {
        QFETCH(QString, mediaProgram);
        QFETCH(int, calls);
        QFETCH(bool, started);
        QFETCH(int, startsAfterDrawing);
        auto options = fakeOptions(60s);
        options.mediaProgram = mediaProgram.toStdString();
        ExtractClient client(options);
        for (int call = 0; call < calls; ++call)
            QCOMPARE(client.startThumbnailHelper(), started);
        QCOMPARE(client.startCount(), started ? 1 : 0);
        QCOMPARE(client.runningCount(), started ? 1 : 0);

        const ExtractionTarget pdf {
            AMBREL_SOURCE_DIR "/extract/tests/data/text.pdf", "documents", "pdf", false, 0};
        const auto answer = client.thumbnail(pdf, 64);
        QVERIFY(answer.value && answer.value->isValid());
        // The media helper draws the page; the stand-in draws one pixel.
        QCOMPARE(answer.value->width > 1, started);
        QCOMPARE(client.startCount(), startsAfterDrawing);
        QCOMPARE(client.runningCount(), 1);
    }

    // The helpers that read the library for the index run at the lowest priority, below those
    // the user waits for (thumbnails, the duplicate search's prints), which run below
    // interactive work.
    void helperPriority_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<int>("nice");
        QTest::newRow("waited for") << false << 10;
        QTest::newRow("background") << true << 19;
    }
    void helperPriority()
    {
        QFETCH(bool, background);
        QFETCH(int, nice);
        QTemporaryDir dir;
        const ExtractionTarget text {
            written(dir, "a.txt", "some words"), "documents", "txt", false, 0};
        auto options = fakeOptions();
        options.program = AMBREL_EXTRACT_TEXT_HELPER;
        options.background = background;
        ExtractClient client(options);
        const auto answer = client.content(text);
        QVERIFY(answer.answered && answer.value);
        QCOMPARE(helperNiceValues(), std::vector<int> {nice});
    }

    // The helper that makes feature prints can be started ahead of the first print, which it
    // then makes; one already running is kept, and one that cannot start is tried again by the
    // first print.
    void featurePrintHelperStartsAhead_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("started");
        QTest::newRow("started once") << QString(AMBREL_FAKE_HELPER) << 1 << true;
        QTest::newRow("asked twice") << QString(AMBREL_FAKE_HELPER) << 2 << true;
        QTest::newRow("cannot start")
            << QStringLiteral("/nonexistent/ambrel-extract") << 1 << false;
    }
    void featurePrintHelperStartsAhead()
    {
        QFETCH(QString, program);
        QFETCH(int, calls);
        QFETCH(bool, started);
        QTemporaryDir dir;
        const auto photo = test::originalPhoto(8300);
        const ExtractionTarget target {
            written(dir, "photo.jpg", std::string(photo.begin(), photo.end())), "images", "jpg",
            false, 0};
        auto options = fakeOptions();
        options.program = program.toStdString();
        // Media facts and thumbnails have a helper of their own; prints do not.
        options.mediaProgram = AMBREL_EXTRACT_MEDIA_HELPER;
        ExtractClient client(options);
        for (int call = 0; call < calls; ++call)
            QCOMPARE(client.startFeaturePrintHelper(), started);
        QCOMPARE(client.startCount(), started ? 1 : 0);
        QCOMPARE(client.runningCount(), started ? 1 : 0);

        const auto answers = client.featurePrints({target});
        QCOMPARE(answers.size(), std::size_t(1));
        QCOMPARE(answers.front().answered, started);
        QCOMPARE(bool(answers.front().value), started);
        QCOMPARE(client.startCount(), started ? 1 : 0);
    }

    // Without its own helper plain text, the text of other files, media facts and thumbnails
    // are read by the one with the decoders, as they were before there were four.
    void partialHelperMissing_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain text") << "content"
                                    << "txt";
        QTest::newRow("text of a PDF") << "content"
                                       << "pdf";
        QTest::newRow("media facts") << "media"
                                     << "txt";
        QTest::newRow("thumbnail") << "thumbnail"
                                   << "txt";
    }
    void partialHelperMissing()
    {
        QFETCH(QString, request);
        QFETCH(QString, extension);
        QTemporaryDir folder;
        const ExtractionTarget text {written(folder, "a." + extension.toStdString(), "some words"),
            "documents", extension.toStdString(), false, 0};
        auto options = fakeOptions();
        options.plainTextProgram = "/nonexistent/ambrel-extract-text";
        options.mediaProgram = "/nonexistent/ambrel-extract-media";
        options.contentProgram = "/nonexistent/ambrel-extract-content";
        ExtractClient client(options);
        if (request == "content") {
            const auto answer = client.content(text);
            QVERIFY(answer.value);
            QCOMPARE(*answer.value->text, text.path);
        } else if (request == "media") {
            QVERIFY(client.media(text).answered); // the stand-in has no media facts
        } else {
            const auto answer = client.thumbnail(text, 64);
            QVERIFY(answer.value);
            QCOMPARE(answer.value->width, 1); // the stand-in's
        }
        QCOMPARE(client.runningCount(), 1);
        QCOMPARE(client.startCount(), 1);
        // Not tried again.
        QVERIFY(client.content(text).answered);
        QCOMPARE(client.startCount(), 1);
    }

    // A helper that read nothing for the idle limit is ended at the next call that needs the
    // other one, and started again when a file needs it; no limit keeps it.
    void idleHelperIsEnded_data()
    {
        QTest::addColumn<int>("idleLimit"); // milliseconds; 0: none
        QTest::addColumn<int>("runningWhileReadingText");
        QTest::addColumn<int>("starts");
        QTest::newRow("ended after its idle limit") << 1 << 1 << 3;
        QTest::newRow("kept without a limit") << 0 << 2 << 2;
    }
    void idleHelperIsEnded()
    {
        QFETCH(int, idleLimit);
        QFETCH(int, runningWhileReadingText);
        QFETCH(int, starts);
        QTemporaryDir folder;
        const ExtractionTarget text {
            written(folder, "a.txt", "some words"), "documents", "txt", false, 0};
        const ExtractionTarget pdf {
            folder.filePath("b.pdf").toStdString(), "documents", "pdf", false, 0};
        auto options = withPlainTextHelper();
        options.idleLimit = std::chrono::milliseconds(idleLimit);
        ExtractClient client(options);

        QVERIFY(client.content(pdf).value);
        std::this_thread::sleep_for(50ms); // past the limit, however slow the machine
        QCOMPARE(*client.content(text).value->text, std::string("some words"));
        QCOMPARE(client.runningCount(), runningWhileReadingText);
        // The helper in use is never ended for having been idle.
        std::this_thread::sleep_for(50ms);
        QVERIFY(client.content(text).value);
        QVERIFY(client.content(pdf).value);
        QCOMPARE(client.startCount(), starts);

        client.endHelpers();
        QCOMPARE(client.runningCount(), 0);
        QVERIFY(client.content(text).value); // started again
    }

    // The plain-text helper is looked for in the folder of the helper itself, links followed,
    // and never elsewhere.
    void plainTextHelperBesideTheHelper_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("found");
        QTest::newRow("the helper itself") << "helper" << true;
        QTest::newRow("a link to the helper") << "link" << true;
        QTest::newRow("a helper alone in its folder") << "alone" << false;
        QTest::newRow("no helper") << "missing" << false;
    }
    void plainTextHelperBesideTheHelper()
    {
        QFETCH(QString, place);
        QFETCH(bool, found);
        QTemporaryDir folder;
        std::string helper = AMBREL_EXTRACT_HELPER;
        const std::string inFolder = folder.filePath("ambrel-extract").toStdString();
        if (place == "link")
            std::filesystem::create_symlink(AMBREL_EXTRACT_HELPER, inFolder);
        if (place == "alone")
            written(folder, "ambrel-extract", "");
        if (place != "helper")
            helper = inFolder;
        const std::string expected = std::filesystem::canonical(AMBREL_EXTRACT_TEXT_HELPER);
        QCOMPARE(ExtractClient::plainTextHelperBeside(helper), found ? expected : std::string());
        const std::string content = std::filesystem::canonical(AMBREL_EXTRACT_CONTENT_HELPER);
        QCOMPARE(ExtractClient::contentHelperBeside(helper), found ? content : std::string());
    }

    // The text queue moves past a crashing and a hanging file: both are written as nothing found.
    void queueMovesOn()
    {
        ExtractClient client(fakeOptions());
        std::vector<ExtractionTarget> waiting {file("crash"), file("a"), file("hang"), file("b")};
        std::vector<TextExtractionTask::Entry> written;
        TextExtractionTask::Environment e;
        e.pendingText = [&](int limit) {
            return std::vector<ExtractionTarget>(
                waiting.begin(), waiting.begin() + std::min<std::ptrdiff_t>(limit, waiting.size()));
        };
        e.pendingTextCount = [&] { return std::optional<std::int64_t>(waiting.size()); };
        e.writeText = [&](const std::vector<std::vector<TextExtractionTask::Entry>>& batches) {
            for (const auto& entries : batches)
                written.insert(written.end(), entries.begin(), entries.end());
            waiting.clear();
            return std::optional(std::vector<std::int64_t>(batches.size(), 0));
        };
        e.extract = [&](std::size_t, const ExtractionTarget& f, std::stop_token stop) {
            return client.content(f, stop);
        };
        e.policy = [] { return BackgroundWorkPolicy::Decision::run; };
        e.filesChanged = [] {};
        e.textProgress = [](std::int64_t, bool) {};
        e.sleep = [](std::chrono::nanoseconds, std::stop_token) {};
        e.now = [] { return std::chrono::steady_clock::now(); };
        TextExtractionTask::run(e, {});
        QCOMPARE(written.size(), std::size_t(4));
        QVERIFY(!written[0].content);
        QVERIFY(written[1].content);
        QVERIFY(!written[2].content);
        QVERIFY(written[3].content);
    }
};

QTEST_GUILESS_MAIN(ExtractClientTest)
#include "ExtractClientTest.moc"
