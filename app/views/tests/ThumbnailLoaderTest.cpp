#include "app/views/ThumbnailLoader.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace ambrel;

namespace {

// Counts what it is asked; files named "bad..." give nothing; while held, every call waits.
class FakeGenerator : public ThumbnailGenerator {
public:
    QImage generate(const ThumbnailSource& file, int pixels) override
    {
        {
            std::unique_lock lock(mutex_);
            calls_.push_back({file.path, pixels});
            ++running_;
            released_.wait(lock, [this] { return !held_; });
            --running_;
        }
        if (file.path.find("/bad") != std::string::npos)
            return {};
        QImage image(side_, side_, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    }

    void hold()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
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
    int side_ = 16;

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    int running_ = 0;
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

    // Old entries leave once the images pass the byte budget or the entries the count.
    // Held requests wait unstarted; let go, each is answered, newest first, cancelled ones not.
    void heldRequestsStartWhenLetGo()
    {
        auto generator = std::make_shared<FakeGenerator>();
        ThumbnailLoader loader(generator, {1, 2000, std::int64_t(256) << 20});
        Answers answers;
        QObject context;
        loader.hold(true);
        loader.request(file("/a/first.png"), 100, 1, &context, answers.to(0));
        auto dropped = loader.request(file("/a/dropped.png"), 100, 1, &context, answers.to(1));
        loader.request(file("/a/newest.png"), 100, 1, &context, answers.to(2));
        dropped.cancel();
        QTest::qWait(100);
        QCOMPARE(loader.generatedCount(), 0);
        QCOMPARE(answers.total(), 0);

        loader.hold(false);
        QTRY_COMPARE_WITH_TIMEOUT(answers.total(), 2, 30000);
        QCOMPARE(int(answers.byRequest[0].size()), 1);
        QCOMPARE(int(answers.byRequest[2].size()), 1);
        QCOMPARE(generator->calls().at(0).first, std::string("/a/newest.png"));
        QCOMPARE(int(generator->calls().size()), 2);
    }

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
