// ambrel-probe enrich --db FILE [--seconds N] [--every S]: the follow-on work an application
// starts on an index already scanned, without a scan: media facts and text reading, with the
// background policy held at "run". Every S seconds (default 10) it prints a line "at SECONDS
// media FILES text FILES" (files with media facts or a text status since the start, found or
// nothing found), and at the end the files per second of each and the seconds per 1,000 files.
// It stops after N seconds (default: when both are done), so that a slice of a large index's
// enrichment can be compared with the same slice of a small one. Last come the CPU seconds of
// this process (the queues, the writes and the helpers' answers) and of its ended helpers.
#include "bench/probe/Probe.h"

#include "index/indexer/Indexer.h"
#include "index/platform/BackgroundWorkPolicy.h"
#include "index/platform/BootClock.h"
#include "index/sql/DatabasePool.h"
#include "index/store/IndexStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include <sys/resource.h>

namespace ambrel::probe {
namespace {

// Files with media facts, and files with a text status (text found or nothing found).
std::pair<std::int64_t, std::int64_t> done(IndexStore& store)
{
    return store.pool().read([](DatabaseConnection& db) {
        const auto row = db.fetchOne("SELECT (SELECT COUNT(*) FROM file WHERE mediaStatus > 0) AS "
                                     "media, (SELECT COUNT(*) FROM file WHERE textStatus > 0) "
                                     "AS text");
        return row ? std::pair(row->integer("media"), row->integer("text"))
                   : std::pair<std::int64_t, std::int64_t>();
    });
}

double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds
        = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void printRate(const char* name, std::int64_t files, double seconds)
{
    std::printf("%s %lld files %.1f files/s %.2f s per 1000\n", name, static_cast<long long>(files),
        seconds > 0 ? double(files) / seconds : 0.0,
        files > 0 ? seconds * 1000 / double(files) : 0.0);
}

int run(std::span<char*> args)
{
    std::string database;
    double limit = 0;
    double every = 10;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (std::strcmp(args[i], "--db") == 0 && i + 1 < args.size())
            database = args[++i];
        else if (std::strcmp(args[i], "--seconds") == 0 && i + 1 < args.size())
            limit = std::atof(args[++i]);
        else if (std::strcmp(args[i], "--every") == 0 && i + 1 < args.size())
            every = std::atof(args[++i]);
        else
            return 2;
    }
    if (database.empty() || every <= 0)
        return 2;
    try {
        auto store = std::make_shared<IndexStore>(database);
        const auto before = done(*store);
        auto indexer = std::make_unique<Indexer>(store,
            IndexConfiguration({}, IndexConfiguration::defaultExcludedFolderNames()),
            [] { return BackgroundWorkPolicy::Decision::run; });
        const double startedAt = BootClock::now();
        indexer->scheduleEnrichment();
        indexer->scheduleTextExtraction();
        std::future<void> media = indexer->waitForEnrichment();
        std::future<void> text = indexer->waitForTextExtraction();
        const auto finished = [](std::future<void>& work) {
            return work.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        };
        std::pair<std::int64_t, std::int64_t> now = before;
        double seconds = 0;
        while (!(finished(media) && finished(text)) && !(limit > 0 && seconds >= limit)) {
            const double wait = limit > 0 ? std::min(every, limit - seconds) : every;
            if (!finished(text))
                text.wait_for(std::chrono::duration<double>(wait));
            else
                media.wait_for(std::chrono::duration<double>(wait));
            seconds = BootClock::now() - startedAt;
            now = done(*store);
            std::printf("at %.1f media %lld text %lld\n", seconds,
                static_cast<long long>(now.first - before.first),
                static_cast<long long>(now.second - before.second));
            std::fflush(stdout);
        }
        indexer.reset();
        printRate("media", now.first - before.first, seconds);
        printRate("text", now.second - before.second, seconds);
        std::printf("probe cpu seconds %.2f\nhelpers cpu seconds %.2f\n", cpuSeconds(RUSAGE_SELF),
            cpuSeconds(RUSAGE_CHILDREN));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ambrel-probe enrich: %s\n", error.what());
        return 1;
    }
    return 0;
}

const Registration registration("enrich", "--db FILE [--seconds N] [--every S]", run);

} // namespace
} // namespace ambrel::probe
