// ambrel-probe duplicates --db FILE [--downloads DIR] [--minimum BYTES] [--progress yes]
// Runs the identical-file finder and the look-alike photo finder on an index, as the tidy screen
// does, and prints every group: its kind, reclaimable bytes and id, then each member's full path,
// the suggested keep first. Totals and timings go to standard error: the identical finder's, the
// time the look-alikes took after it (and their own, in part beside it), and the whole run's.
// With --progress yes, the identical finder's counts go there too as the screen's bar shows
// them, at most twice a second, with the time since the start, and the time the count reached
// its total.
#include "bench/probe/Probe.h"
#include "index/store/IndexStore.h"
#include "index/tidy/DuplicateFinder.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel::probe {
namespace {

void print(const char* kind, const std::vector<DuplicateGroup>& groups)
{
    for (const DuplicateGroup& group : groups) {
        std::printf("%s %lld %s\n", kind, static_cast<long long>(group.reclaimableBytes()),
            group.id.c_str());
        for (const FileRecord& file : group.files)
            std::printf("  %s\n", file.path.c_str());
    }
}

int run(std::span<char*> args)
{
    std::optional<std::string> database;
    std::optional<std::string> downloads;
    std::int64_t minimum = DuplicateFinder::minimumSize;
    bool showProgress = false;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string_view option = args[i];
        if (option == "--db")
            database = args[i + 1];
        else if (option == "--downloads")
            downloads = args[i + 1];
        else if (option == "--minimum")
            minimum = std::strtoll(args[i + 1], nullptr, 10);
        else if (option == "--progress")
            showProgress = std::string_view(args[i + 1]) == "yes";
        else
            return 2;
    }
    if (!database || args.size() % 2 != 0)
        return 2;
    try {
        IndexStore store(*database);
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const auto since
            = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        // Called one at a time, from the finder's threads.
        double lastShown = -1;
        const DuplicateFinder::Progress progress = [&](std::int64_t done, std::int64_t total) {
            const double now = since();
            if (done < total && now - lastShown < 0.5)
                return;
            lastShown = now;
            std::fprintf(stderr, "progress: %.2f s, %lld of %lld bytes (%.1f%%)\n", now,
                static_cast<long long>(done), static_cast<long long>(total),
                100.0 * double(done) / double(total));
        };
        DuplicateFinder::Found found = DuplicateFinder::findAll(
            store, downloads, showProgress ? progress : DuplicateFinder::Progress {}, {}, minimum);
        const auto end = Clock::now();
        for (const std::exception_ptr& error : {found.identicalError, found.lookAlikeError}) {
            if (error)
                std::rethrow_exception(error);
        }
        const auto& identical = found.identical;
        const auto& lookAlikes = found.lookAlikes;
        print("identical", identical);
        print("look-alike", lookAlikes);
        std::fprintf(stderr,
            "identical: %zu groups, %lld extra copies, %lld bytes, %.3f s\n"
            "look-alike: %zu groups, %lld extra copies, %lld bytes, %.3f s (%.3f s of its "
            "own)\n"
            "whole: %.3f s\n",
            identical.size(), static_cast<long long>(extraCopyCount(identical)),
            static_cast<long long>(totalReclaimableBytes(identical)), found.identicalSeconds,
            lookAlikes.size(), static_cast<long long>(extraCopyCount(lookAlikes)),
            static_cast<long long>(totalReclaimableBytes(lookAlikes)),
            found.lookAlikeAfterIdenticalSeconds, found.lookAlikeSeconds,
            std::chrono::duration<double>(end - start).count());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ambrel-probe duplicates: %s\n", error.what());
        return 1;
    }
}

const Registration registration(
    "duplicates", "--db FILE [--downloads DIR] [--minimum BYTES] [--progress yes]", run);

} // namespace
} // namespace ambrel::probe
