// Application model benchmark: the search and destination loads as the interface sees them,
// on a home-folder index (bench/make-tree, indexed with `ambrel-probe index`) and on a large
// synthetic index (the one StoreBench builds), each figure against its budget.
//
//   ModelBench --db PATH[,PATH...] [--repeat R] [--word W]
//
// Budgets, by the index's size: the search from its debounce firing to its results applied,
// median at most 50 ms up to 100,000 files and 150 ms up to 1,000,000; each destination's load
// at most 100 ms up to 100,000 files and 150 ms up to 1,000,000; the process's peak resident
// memory at most 400 MB up to 1,000,000 files (measured once, after every index given). A
// figure is printed with its ratio to its budget (at most 1.00 meets it). Figures of larger
// indexes, the first search and the searches after a pause (see `ambrel-probe model`) are printed
// without a budget.

#include "bench/probe/ModelTimings.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

std::optional<double> budget(const std::string& name, long long rows)
{
    if (name == "search")
        return rows <= 100'000 ? 50.0 : rows <= 1'000'000 ? 150.0 : std::optional<double>();
    if (name.rfind("load-", 0) == 0)
        return rows <= 100'000 ? 100.0 : rows <= 1'000'000 ? 150.0 : std::optional<double>();
    return std::nullopt;
}

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::vector<std::string> databases;
    bench::ModelTimingOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--db" && hasValue) {
            databases = split(argv[++i]);
        } else if (argument == "--repeat" && hasValue) {
            options.repeat = std::max(1, std::stoi(argv[++i]));
        } else if (argument == "--word" && hasValue) {
            options.word = argv[++i];
        } else {
            databases.clear();
            break;
        }
    }
    if (databases.empty()) {
        std::fprintf(stderr, "usage: ModelBench --db PATH[,PATH...] [--repeat R] [--word W]\n");
        return 2;
    }

    bool met = true;
    long long largest = 0;
    for (const auto& database : databases) {
        try {
            const bench::ModelTimings measured = bench::measureModel(database, options);
            largest = std::max(largest, measured.rows);
            std::printf("== %s: %lld files; search \"%s\" matches %lld (%.2f %%)\n",
                database.c_str(), measured.rows, measured.word.c_str(), measured.wordRows,
                measured.rows > 0 ? 100.0 * static_cast<double>(measured.wordRows)
                        / static_cast<double>(measured.rows)
                                  : 0.0);
            for (const auto& timing : measured.timings) {
                const auto limit = budget(timing.name, measured.rows);
                if (limit) {
                    const double ratio = timing.milliseconds / *limit;
                    met = met && ratio <= 1.0;
                    std::printf("   %-18s %8.1f ms   budget %5.0f ms   ratio %.2f\n",
                        timing.name.c_str(), timing.milliseconds, *limit, ratio);
                } else {
                    std::printf("   %-18s %8.1f ms\n", timing.name.c_str(), timing.milliseconds);
                }
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "ModelBench: %s: %s\n", database.c_str(), error.what());
            return 1;
        }
    }
    const double peak = bench::peakMegabytes();
    if (largest <= 1'000'000) {
        met = met && peak <= 400.0;
        std::printf("peak memory %.1f MB   budget 400 MB   ratio %.2f\n", peak, peak / 400.0);
    } else {
        std::printf("peak memory %.1f MB\n", peak);
    }
    std::printf("%s\n", met ? "every budget met" : "some budget missed");
    return 0;
}
