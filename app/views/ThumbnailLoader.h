#pragma once

// ThumbnailLoader: one per process (shared()), turns a file into a thumbnail image at a side
// rounded up to a bucket (ThumbnailKey) times the display's scale, and remembers every result,
// failures included, in memory only: at most 2,000 entries and 256 MB of images. Nothing is
// ever written to disk.
//
// Work runs on a small pool of low-priority threads in the order asked (a view asks for its
// cards as it lays them out, top first); files the generator draws one at a time (in a helper
// process) wait in a line of their own, on one more thread, so that they never hold up the
// photos decoded meanwhile. The line draws them in the order asked too, whichever thread sorted
// them into it first. Such a file is drawn once for every side up to oneAtATimeSide: it is
// drawn at that side and smaller ones are scaled down from it, so a grid whose cards settle at
// another size, or a list showing the same file smaller, does not wait for the helper again.
// Each request is answered exactly once, on the main thread, unless it is
// cancelled or its context object (a main-thread object, usually the item showing it) is gone: a
// request whose card went away before its turn is dropped without running. A remembered failure is
// answered from memory, with no new attempt, until the entry leaves the cache or the file's
// modification time changes.
//
//   if (auto image = loader.cached(file, side)) ...            // at once, on any thread
//   ticket = loader.request(file, side, scale, this, [](QImage image) { ... });
//   ticket.cancel();                                           // not needed any more

#include "app/views/ThumbnailCache.h"
#include "app/views/ThumbnailGenerator.h"

#include <QImage>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ambrel {

class ThumbnailLoader {
public:
    struct Options {
        int threads = 2;
        std::size_t countLimit = 2000;
        // Nothing else evicts on memory pressure; 160 MB keeps a scrolled-through grid of
        // thousands of photos, with the rest of the window, near 250 MB resident.
        std::int64_t byteLimit = std::int64_t(160) << 20;
    };

    // The file of a request: where it is, when it was last changed, what it holds.
    struct File {
        std::string path;
        double modifiedAt = 0;
        std::optional<std::string> contentType;
    };

    // A request in flight; cancelling it keeps its answer from being delivered.
    class Ticket {
    public:
        Ticket() = default;
        void cancel()
        {
            if (cancelled_)
                cancelled_->store(true);
        }
        bool isActive() const { return cancelled_ && !cancelled_->load(); }

    private:
        friend class ThumbnailLoader;
        std::shared_ptr<std::atomic<bool>> cancelled_;
    };

    // The side, in points, files drawn one at a time are drawn at when asked at a smaller one.
    static constexpr double oneAtATimeSide = 256;

    explicit ThumbnailLoader(std::shared_ptr<ThumbnailGenerator> generator, Options options);
    explicit ThumbnailLoader(std::shared_ptr<ThumbnailGenerator> generator);
    // Waits for the requests that are running; drops the queued ones.
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // The process's loader, with the standard generator; made on first use.
    static ThumbnailLoader& shared();

    // The remembered result for the file at this side: nothing when there is none, else the
    // image, null for a remembered failure.
    std::optional<QImage> cached(const File& file, double side);

    // Asks for the thumbnail at `side` points and `scale` pixels per point. `done` runs once
    // on the main thread with the image (null when none could be made), unless the ticket was
    // cancelled or `context` (an object of the main thread) destroyed first. Main thread only.
    Ticket request(const File& file, double side, double scale, QObject* context,
        std::function<void(QImage)> done);

    // While held, requests wait unstarted (in the order asked still, once let go): a window's
    // first frame is drawn before thumbnails compete with it for the processor, and the
    // extraction helpers for PDFs and videos start. Main thread only.
    void hold(bool held);
    // Files drawn one at a time are likely soon (a window that shows them is being made): the
    // generator gets ready for them without waiting, held or not. Main thread only.
    void prepareOneAtATime();
    // Whether every request asked so far has been made (its answer at most on its way to the
    // main thread), cancelled or dropped: none waits, held or queued, and none is being made.
    bool isIdle() const { return outstanding_.load() == 0; }

    ThumbnailGenerator& generator() const { return *generator_; }
    // How many times the generator was asked (not the cache).
    int generatedCount() const { return generated_.load(); }
    // How many files wait in the line of files drawn one at a time, not started yet.
    int waitingInLine() const { return inLine_.load(); }
    const ThumbnailCache& cache() const { return cache_; }

private:
    std::shared_ptr<ThumbnailGenerator> generator_;
    ThumbnailCache cache_;
    struct Job;
    // Makes and delivers the job's thumbnail on a thread of `pool_`, or moves it to the
    // one-at-a-time line; `inLine` once there.
    void run(const std::shared_ptr<Job>& job, bool inLine);

    QThreadPool pool_;
    QThreadPool oneAtATime_; // one thread: the files the generator draws one at a time
    bool held_ = false;
    std::vector<std::shared_ptr<Job>> waiting_; // while held, in the order asked
    std::atomic<int> outstanding_ {0}; // asked and neither answered, dropped nor cancelled yet
    std::atomic<int> generated_ {0};
    std::atomic<int> inLine_ {0};
    std::uint64_t asked_ = 0; // requests so far: the order the line draws its files in
};

} // namespace ambrel
