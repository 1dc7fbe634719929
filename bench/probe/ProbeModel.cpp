// ambrel-probe model DB [--repeat N] [--word W] [--after-commit] [--typing-after S]: the
// application model's timings
// on an existing index, one line per measurement, "<name> <median ms>", then "slowest <name> <ms>"
// and last "peak-memory <MB>" (the process's peak resident memory): the search from its debounce
// firing to its results applied (searches one right after another; first-search is the first of
// them, on a cold index; search-after-pause the same searches once a pause let the search reader's
// cache fill, not with --after-commit), each destination's load from being set to being applied,
// and three store reads on their own: the statistics, the search's list of files and the one read
// of its list, totals and sources that the search screen makes (search-totals-read). The searched
// word (by default the indexed word matching nearest to 1 % of the files) and its row count go to
// standard error. With --after-commit each timed search comes right after a commit to the index
// (a row added to a table probe_commit), as while the indexer writes: give it a copy of the
// index. With --typing-after S the first search is typed S seconds after the first screen's load
// was applied, as a user who opens the window and then types; it is printed once more as
// first-search-typed-after-<S>s. Used on indexes of make-tree homes of 100,000 and 1,000,000
// files:
//
//   bench/make-tree /tmp/home1m --files 1000000 --seed 1 --jobs 3
//   ambrel-probe index /tmp/home1m --db /tmp/home1m.sqlite
//   ambrel-probe model /tmp/home1m.sqlite --repeat 11
//   cp /tmp/home1m.sqlite /tmp/copy.sqlite && ambrel-probe model /tmp/copy.sqlite --after-commit
//   ambrel-probe model /tmp/home1m.sqlite --repeat 1 --typing-after 3
//
// ModelBench holds the same figures to their budgets.

#include "bench/probe/ModelTimings.h"
#include "bench/probe/Probe.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace ambrel::probe {
namespace {

int usage()
{
    std::fprintf(stderr,
        "usage: ambrel-probe model DB [--repeat N] [--word W] [--after-commit] [--typing-after "
        "S]\n");
    return 2;
}

int run(std::span<char*> args)
{
    std::optional<std::string> database;
    bench::ModelTimingOptions options;
    for (std::size_t index = 0; index < args.size(); ++index) {
        const std::string_view arg = args[index];
        const bool hasValue = index + 1 < args.size();
        if (arg == "--repeat" && hasValue) {
            options.repeat = std::atoi(args[++index]);
            if (options.repeat < 1)
                return usage();
        } else if (arg == "--word" && hasValue) {
            options.word = std::string(args[++index]);
        } else if (arg == "--after-commit") {
            options.afterCommit = true;
        } else if (arg == "--typing-after" && hasValue) {
            options.typingAfterSeconds = std::atoi(args[++index]);
            if (*options.typingAfterSeconds < 0)
                return usage();
        } else if (!arg.starts_with("--") && !database) {
            database = std::string(arg);
        } else {
            return usage();
        }
    }
    if (!database)
        return usage();
    if (!std::filesystem::exists(*database)) {
        std::fprintf(stderr, "ambrel-probe model: no database at %s\n", database->c_str());
        return 1;
    }

    int argc = 1;
    char name[] = "ambrel-probe";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    try {
        const bench::ModelTimings measured = bench::measureModel(*database, options);
        std::fprintf(stderr, "rows %lld, word \"%s\" matching %lld (%.2f %%)\n", measured.rows,
            measured.word.c_str(), measured.wordRows,
            measured.rows > 0 ? 100.0 * static_cast<double>(measured.wordRows)
                    / static_cast<double>(measured.rows)
                              : 0.0);
        const bench::ModelTiming* slowest = nullptr;
        for (const auto& timing : measured.timings) {
            std::printf("%s %.1f\n", timing.name.c_str(), timing.milliseconds);
            // Of the medians the budgets hold: not the store reads, not a single cold search.
            const bool aside = timing.name == "stats" || timing.name.starts_with("first-search")
                || timing.name.starts_with("search-");
            if (!aside && (!slowest || timing.milliseconds > slowest->milliseconds))
                slowest = &timing;
        }
        if (slowest)
            std::printf("slowest %s %.1f\n", slowest->name.c_str(), slowest->milliseconds);
        std::printf("peak-memory %.1f\n", bench::peakMegabytes());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ambrel-probe model: %s\n", error.what());
        return 1;
    }
    return 0;
}

const Registration registration(
    "model", "DB [--repeat N] [--word W] [--after-commit] [--typing-after S]", run);

} // namespace
} // namespace ambrel::probe
