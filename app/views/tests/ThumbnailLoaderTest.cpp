#include "app/views/ThumbnailLoader.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace ambrel;

namespace {

// Counts what it is asked; files named "bad..." give nothing; PDFs are drawn one at a time;
// while held, every call waits (only those whose path holds `heldOnly`, when set); while gated,
// the question whether a file is drawn one at a time waits for files whose path holds the gate.
class FakeGenerator : public ThumbnailGenerator {
public:
    QImage generate(const ThumbnailSource& file, int pixels) override
    {
        {
            std::unique_lock lock(mutex_);
            calls_.push_back({file.path, pixels});
            ++running_;
            if (isPdf(file))
                mostPdfsAtOnce_ = std::max(mostPdfsAtOnce_, ++pdfsRunning_);
            released_.wait(
                lock, [&] { return !held_ || file.path.find(heldOnly_) == std::string::npos; });
            --running_;
            if (isPdf(file))
                --pdfsRunning_;
        }
        if (file.path.find("/bad") != std::string::npos)
            return {};
        if (drawsAsAsked_) {
            QImage image(pixels, pixels * 3 / 4, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::red);
            return image;
        }
        QImage image(side_, side_, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    }

    // Files whose path holds the gate's text are asked about here until the gate opens: the
    // loader's thread that sorts them into the line waits.
    bool drawsOneAtATime(const ThumbnailSource& file) const override
    {
        std::unique_lock lock(mutex_);
        opened_.wait(
            lock, [&] { return gated_.empty() || file.path.find(gated_) == std::string::npos; });
        return isPdf(file);
    }
    static bool isPdf(const ThumbnailSource& file) { return file.path.ends_with(".pdf"); }

    void gate(const std::string& gated)
    {
        std::lock_guard lock(mutex_);
        gated_ = gated;
    }
    void openGate()
    {
        {
            std::lock_guard lock(mutex_);
            gated_.clear();
        }
        opened_.notify_all();
    }

    void hold(const std::string& only = {})
    {
        std::lock_guard lock(mutex_);
        held_ = true;
        heldOnly_ = only;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    int running() const
    {
        std::lock_guard lock(mutex_);
        return running_;
    }
    std::vector<std::pair<std::string, int>> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    int mostPdfsAtOnce() const
    {
        std::lock_guard lock(mutex_);
        return mostPdfsAtOnce_;
    }
    int side_ = 16;
    bool drawsAsAsked_ = false; // 4:3 at the pixels asked rather than `side_` square

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    mutable std::condition_variable opened_;
    std::string gated_;
    bool held_ = false;
    std::string heldOnly_;
    int running_ = 0;
    int pdfsRunning_ = 0;
    int mostPdfsAtOnce_ = 0;
    std::vector<std::pair<std::string, int>> calls_;
};

// Collects the answers of requests, by request number.
struct Answers {
    std::map<int, std::vector<QImage>> byRequest;
    std::function<void(QImage)> to(int request)
    {
        return [this, request](QImage image) { byRequest[request].push_back(image); };
    }
    int total() const
    {
        int count = 0;
        for (const auto& entry : byRequest)
            count += int(entry.second.size());
        return count;
    }
};

ThumbnailLoader::File file(const std::string& path, double modifiedAt = 100)
{
    return {path, modifiedAt, std::nullopt};
}

} // namespace

class ThumbnailLoaderTest : public QObject {
    Q_OBJECT

private slots:
    // The generator is asked for the bucket's side times the display's scale.
    void asksForTheBucketAtTheScale_data()
    {
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("pixels");
        QTest::newRow("small") << 40.0 << 1.0 << 64;
        QTest::newRow("card at 2x") << 136.0 << 2.0 << 512;
        QTest::newRow("large") << 1000.0 << 1.0 << 512;
        QTest::newRow("fractional scale") << 100.0 << 1.5 << 192;
        QTest::newRow("no scale") << 100.0 << 0.0 << 128;
    }
    void asksForTheBucketAtTheScale()
    {
        QFETCH(double, side);
        QFETCH(double, scale);
        QFETCH(int, pixels);
        auto generator = std::make_shared<FakeGenerator>();
        ThumbnailLoader loader(generator);
        Answers answers;
        QObject context;
        loader.request(file("/a/photo.png"), side, scale, &context, answers.to(0));
        QTRY_COMPARE_WITH_TIMEOUT(answers.total(), 1, 30000);
        QCOMPARE(generator->calls().at(0).second, pixels);
        QVERIFY(!answers.byRequest[0].at(0).isNull());
    }

    // Sides within one bucket share an image; a changed file or another bucket do not.
    void cacheKeys()
    {
        auto generator = std::make_shared<FakeGenerator>();
        ThumbnailLoader loader(generator);
        Answers answers;
        QObject context;
        const auto ask = [&](const ThumbnailLoader::File& which, double side, int number) {
            loader.request(which, side, 1, &context, answers.to(number));
            QTRY_COMPARE_WITH_TIMEOUT(int(answers.byRequest[number].size()), 1, 30000);
        };
        ask(file("/a/photo.png"), 100, 0);
        ask(file("/a/photo.png"), 120, 1);
        QCOMPARE(loader.generatedCount(), 1);
        QVERIFY(loader.cached(file("/a/photo.png"), 110));
        ask(file("/a/photo.png"), 300, 2);
        QCOMPARE(loader.generatedCount(), 2);
        // Changed in place: same path, new modification time.
        ask(file("/a/photo.png", 101), 100, 3);
        QCOMPARE(loader.generatedCount(), 3);
        QVERIFY(loader.cached(file("/a/photo.png", 100), 100)); // the old entry stays
    }

    // A failure is remembered: the second request is answered from memory, with nothing.
    void failuresAreRemembered()
    {
        auto generator = std::make_shared<FakeGenerator>();
        ThumbnailLoader loader(generator);
        Answers answers;
        QObject context;
        loader.request(file("/a/bad.png"), 128, 1, &context, answers.to(0));
        QTRY_COMPARE_WITH_TIMEOUT(answers.total(), 1, 30000);
        QVERIFY(answers.byRequest[0].at(0).isNull());
        const auto remembered = loader.cached(file("/a/bad.png"), 128);
        QVERIFY(remembered && remembered->isNull());
        loader.request(file("/a/bad.png"), 100, 1, &context, answers.to(1));
        QTRY_COMPARE_WITH_TIMEOUT(answers.total(), 2, 30000);
        QVERIFY(answers.byRequest[1].at(0).isNull());
        QCOMPARE(int(generator->calls().size()), 1);
    }

    // Several requests for one file while it is being made: each gets exactly one answer.
    void eachRequestIsAnsweredOnce()
    {
        auto generator = std::make_shared<FakeGenerator>();
        generator->hold();
        ThumbnailLoader loader(generator, {1, 2000, std::int64_t(256) << 20});
        Answers answers;
        QObject context;
        for (int i = 0; i < 5; ++i)
            loader.request(file("/a/photo.png"), 200, 1, &context, answers.to(i));
        QTRY_COMPARE_WITH_TIMEOUT(generator->running(), 1, 30000);
        generator->release();
        QTRY_COMPARE_WITH_TIMEOUT(answers.total(), 5, 30000);
        QTest::qWait(100);
        QCOMPARE(answers.total(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(int(answers.byRequest[i].size()), 1);
        // Queued behind the first, the others found its result in memory.
        QCOMPARE(int(generator->calls().size()), 1);
    }

    // A request whose card went away before its turn never runs and is never answered.
    void cancelledRequestsAreDropped()
    {
        auto generator = std::make_shared<FakeGenerator>();
        generator->hold();
        ThumbnailLoader loader(generator, {1, 2000, std::int64_t(256) << 20});
        Answers answers;
        QObject context;
        loader.request(file("/a/first.png"), 64, 1, &context, answers.to(0));
        QTRY_COMPARE_WITH_TIMEOUT(generator->running(), 1, 30000);
        auto scrolledAway = loader.request(file("/a/gone.png"), 64, 1, &context, answers.to(1));
        loader.request(file("/a/shown.png"), 64, 1, &context, answers.to(2));
        scrolledAway.cancel();
        QVERIFY(!scrolledAway.isActive());
        generator->release();
        QTRY_COMPARE_WITH_TIMEOUT(answers.total(), 2, 30000);
        QTest::qWait(100);
        QVERIFY(!answers.byRequest.count(1));
        for (const auto& call : generator->calls())
            QVERIFY(call.first != "/a/gone.png");
    }

    // The answer of a request whose item was destroyed is dropped.
    void answerForADestroyedContextIsDropped()
    {
        auto generator = std::make_shared<FakeGenerator>();
        generator->hold();
        ThumbnailLoader loader(generator);
        Answers answers;
        auto context = std::make_unique<QObject>();
        loader.request(file("/a/photo.png"), 64, 1, context.get(), answers.to(0));
        QTRY_COMPARE_WITH_TIMEOUT(generator->running(), 1, 30000);
        context.reset();
        generator->release();
        QTRY_VERIFY_WITH_TIMEOUT(loader.cached(file("/a/photo.png"), 64).has_value(), 30000);
        QTest::qWait(100);
        QCOMPARE(answers.total(), 0);
    }

    // Held requests wait unstarted; let go, each is answered in the order asked, cancelled
    // ones not. The loader is idle only once none waits or is being made.
    void heldRequestsStartWhenLetGo()
    {
        auto generator = std::make_shared<FakeGenerator>();
        ThumbnailLoader loader(generator, {1, 2000, std::int64_t(256) << 20});
        Answers answers;
        QObject context;
        QVERIFY(loader.isIdle());
        loader.hold(true);
        loader.request(file("/a/first.png"), 100, 1, &context, answers.to(0));
        auto dropped = loader.request(file("/a/dropped.png"), 100, 1, &context, answers.to(1));
        loader.request(file("/a/last.png"), 100, 1, &context, answers.to(2));
        dropped.cancel();
        QTest::qWait(100);
        QCOMPARE(loader.generatedCount(), 0);
        QCOMPARE(answers.total(), 0);
        QVERIFY(!loader.isIdle());

        generator->hold();
        loader.hold(false);
        QTRY_COMPARE_WITH_TIMEOUT(generator->running(), 1, 30000);
        QVERIFY(!loader.isIdle());
        generator->release();
        QTRY_COMPARE_WITH_TIMEOUT(answers.total(), 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(loader.isIdle(), 30000);
        QCOMPARE(int(answers.byRequest[0].size()), 1);
        QCOMPARE(int(answers.byRequest[2].size()), 1);
        QCOMPARE(generator->calls().at(0).first, std::string("/a/first.png"));
        QCOMPARE(generator->calls().at(1).first, std::string("/a/last.png"));
        QCOMPARE(int(generator->calls().size()), 2);
    }

    // Files drawn one at a time wait in a line of their own: however many are asked first,
    // photos asked after them are made meanwhile, on every thread count; the waiting files are
    // drawn one at a time, each once, in the order asked when one thread sorts them into the
    // line (several threads may pass each other on the way).
    void filesDrawnOneAtATimeHoldUpNoPhoto_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("pdfs");
        QTest::newRow("one thread") << 1 << 1;
        QTest::newRow("one thread, three PDFs") << 1 << 3;
        QTest::newRow("three threads, five PDFs") << 3 << 5;
    }
    void filesDrawnOneAtATimeHoldUpNoPhoto()
    {
        QFETCH(int, threads);
        QFETCH(int, pdfs);
        auto generator = std::make_shared<FakeGenerator>();
        generator->hold(".pdf");
        ThumbnailLoader loader(generator, {threads, 2000, std::int64_t(256) << 20});
        Answers answers;
        QObject context;
        for (int i = 0; i < pdfs; ++i) {
            loader.request(
                file("/a/" + std::to_string(i) + ".pdf"), 100, 1, &context, answers.to(i));
        }
        loader.request(file("/a/photo.png"), 100, 1, &context, answers.to(100));
        loader.request(file("/a/other.jpg"), 100, 1, &context, answers.to(101));
        QTRY_COMPARE_WITH_TIMEOUT(answers.total(), 2, 30000);
        QCOMPARE(int(answers.byRequest[100].size()), 1);
        QCOMPARE(int(answers.byRequest[101].size()), 1);
        QVERIFY(!loader.isIdle());

        generator->release();
        QTRY_COMPARE_WITH_TIMEOUT(answers.total(), pdfs + 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(loader.isIdle(), 30000);
        QCOMPARE(generator->mostPdfsAtOnce(), 1);
        std::vector<std::string> drawn;
        for (const auto& call : generator->calls()) {
            if (call.first.ends_with(".pdf"))
                drawn.push_back(call.first);
        }
        QCOMPARE(int(drawn.size()), pdfs);
        if (threads > 1)
            std::sort(drawn.begin(), drawn.end());
        for (int i = 0; i < pdfs; ++i)
            QCOMPARE(drawn[std::size_t(i)], "/a/" + std::to_string(i) + ".pdf");
    }

    // The threads that sort files into the line may pass each other (one is put aside while it
    // sorts a file asked early): the line still draws the earliest asked of those waiting first.
    // The first PDF is being drawn; the second is held back on its way while the third and the
    // fourth reach the line, then reaches it last.
    void lineDrawsInTheOrderAsked()
    {
        auto generator = std::make_shared<FakeGenerator>();
        generator->hold(".pdf");
        generator->gate("/late");
        ThumbnailLoader loader(generator, {3, 2000, std::int64_t(256) << 20});
        Answers answers;
        QObject context;
        const std::vector<std::string> asked {"/a/0.pdf", "/a/late1.pdf", "/a/2.pdf", "/a/3.pdf"};
        loader.request(file(asked[0]), 100, 1, &context, answers.to(0));
        QTRY_COMPARE_WITH_TIMEOUT(generator->running(), 1, 30000);
        for (std::size_t i = 1; i < asked.size(); ++i)
            loader.request(file(asked[i]), 100, 1, &context, answers.to(int(i)));
        QTRY_COMPARE_WITH_TIMEOUT(loader.waitingInLine(), 2, 30000);
        generator->openGate();
        QTRY_COMPARE_WITH_TIMEOUT(loader.waitingInLine(), 3, 30000);
        generator->release();
        QTRY_COMPARE_WITH_TIMEOUT(answers.total(), 4, 30000);
        std::vector<std::string> drawn;
        for (const auto& call : generator->calls())
            drawn.push_back(call.first);
        QCOMPARE(drawn, asked);
        QCOMPARE(generator->mostPdfsAtOnce(), 1);
    }

    // A file drawn one at a time is drawn once for the sides up to oneAtATimeSide, asked one
    // after the other or together (a grid whose cards settle at another size): the smaller
    // are scaled down from it. A larger side is drawn anew; photos are decoded at each side.
    void oneDrawingPerFileUpToItsSide_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<double>>("sides");
        QTest::addColumn<bool>("together");
        QTest::addColumn<QList<int>>("drawnAt");
        QTest::addColumn<QList<int>>("answered"); // the answers' widths; 0 for none

        const QString pdf = QStringLiteral("/a/plan.pdf");
        QTest::newRow("small, then large")
            << pdf << QList<double> {40, 200} << false << QList<int> {256} << QList<int> {64, 256};
        QTest::newRow("large, then small")
            << pdf << QList<double> {200, 40} << false << QList<int> {256} << QList<int> {256, 64};
        QTest::newRow("three sizes together") << pdf << QList<double> {40, 100, 200} << true
                                              << QList<int> {256} << QList<int> {64, 128, 256};
        QTest::newRow("settling from small to large together")
            << pdf << QList<double> {50, 150} << true << QList<int> {256} << QList<int> {64, 256};
        QTest::newRow("beyond its side") << pdf << QList<double> {100, 600} << false
                                         << QList<int> {256, 512} << QList<int> {128, 512};
        QTest::newRow("one that cannot be drawn")
            << QStringLiteral("/a/bad.pdf") << QList<double> {40, 200} << false << QList<int> {256}
            << QList<int> {0, 0};
        QTest::newRow("photo") << QStringLiteral("/a/photo.png") << QList<double> {40, 200} << false
                               << QList<int> {64, 256} << QList<int> {64, 256};
    }
    void oneDrawingPerFileUpToItsSide()
    {
        QFETCH(QString, path);
        QFETCH(QList<double>, sides);
        QFETCH(bool, together);
        QFETCH(QList<int>, drawnAt);
        QFETCH(QList<int>, answered);
        auto generator = std::make_shared<FakeGenerator>();
        generator->drawsAsAsked_ = true;
        ThumbnailLoader loader(generator, {2, 2000, std::int64_t(256) << 20});
        Answers answers;
        QObject context;
        if (together)
            generator->hold();
        for (int i = 0; i < sides.size(); ++i) {
            loader.request(file(path.toStdString()), sides[i], 1, &context, answers.to(i));
            if (!together)
                QTRY_COMPARE_WITH_TIMEOUT(answers.total(), i + 1, 30000);
        }
        generator->release();
        QTRY_COMPARE_WITH_TIMEOUT(answers.total(), int(sides.size()), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(loader.isIdle(), 30000);
        QList<int> drawn;
        for (const auto& call : generator->calls())
            drawn.push_back(call.second);
        QCOMPARE(drawn, drawnAt);
        for (int i = 0; i < sides.size(); ++i) {
            const QImage& image = answers.byRequest[i].at(0);
            QCOMPARE(image.width(), answered[i]);
            if (!image.isNull())
                QCOMPARE(image.height(), answered[i] * 3 / 4);
        }
    }

    // Old entries leave once the images pass the byte budget or the entries the count.
    void limits()
    {
        auto generator = std::make_shared<FakeGenerator>();
        generator->side_ = 16; // 1,024 bytes each
        ThumbnailLoader loader(generator, {1, 2000, 3000});
        Answers answers;
        QObject context;
        for (int i = 0; i < 4; ++i) {
            loader.request(
                file("/a/" + std::to_string(i) + ".png"), 64, 1, &context, answers.to(i));
            QTRY_COMPARE_WITH_TIMEOUT(answers.total(), i + 1, 30000);
        }
        QCOMPARE(int(loader.cache().count()), 2);
        QVERIFY(loader.cache().bytes() <= 3000);
        QVERIFY(!loader.cached(file("/a/0.png"), 64));
        QVERIFY(loader.cached(file("/a/3.png"), 64));

        // Failures take no bytes but count as entries.
        ThumbnailLoader few(generator, {1, 3, std::int64_t(256) << 20});
        for (int i = 0; i < 5; ++i) {
            few.request(file("/a/bad" + std::to_string(i)), 64, 1, &context, answers.to(10 + i));
            QTRY_COMPARE_WITH_TIMEOUT(answers.total(), 5 + i, 30000);
        }
        QCOMPARE(int(few.cache().count()), 3);
        QCOMPARE(few.cache().bytes(), std::int64_t(0));
        QVERIFY(!few.cached(file("/a/bad0"), 64));
    }

    // A decoder that hangs holds one pool thread, never the interface: the event loop runs and
    // lookups answer at once.
    void aBlockedDecoderDoesNotBlockTheInterface()
    {
        auto generator = std::make_shared<FakeGenerator>();
        generator->hold();
        ThumbnailLoader loader(generator);
        Answers answers;
        QObject context;
        loader.request(file("/a/slow.png"), 64, 1, &context, answers.to(0));
        QTRY_COMPARE_WITH_TIMEOUT(generator->running(), 1, 30000);
        bool timerRan = false;
        QTimer::singleShot(10, &context, [&] { timerRan = true; });
        QTRY_VERIFY_WITH_TIMEOUT(timerRan, 30000);
        QVERIFY(!loader.cached(file("/a/slow.png"), 64));
        QCOMPARE(answers.total(), 0);
        generator->release();
        QTRY_COMPARE_WITH_TIMEOUT(answers.total(), 1, 30000);
    }
};

QTEST_MAIN(ThumbnailLoaderTest)
#include "ThumbnailLoaderTest.moc"
