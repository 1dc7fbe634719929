// ambrel-probe duplicates --db FILE [--downloads DIR] [--minimum BYTES]
// Runs the identical-file finder and the look-alike photo finder on an index, as the tidy screen
// does, and prints every group: its kind, reclaimable bytes and id, then each member's full path,
// the suggested keep first. Totals and timings go to standard error: the identical finder's, the
// time the look-alikes took after it (and their own, in part beside it), and the whole run's.
#include "bench/probe/Probe.h"
#include "index/store/IndexStore.h"
#include "index/tidy/DuplicateFinder.h"

#include <chrono>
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
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string_view option = args[i];
        if (option == "--db")
            database = args[i + 1];
        else if (option == "--downloads")
            downloads = args[i + 1];
        else if (option == "--minimum")
            minimum = std::strtoll(args[i + 1], nullptr, 10);
        else
            return 2;
    }
    if (!database || args.size() % 2 != 0)
        return 2;
    try {
        IndexStore store(*database);
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        DuplicateFinder::Found found = DuplicateFinder::findAll(store, downloads, {}, {}, minimum);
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

const Registration registration("duplicates", "--db FILE [--downloads DIR] [--minimum BYTES]", run);

} // namespace
} // namespace ambrel::probe
