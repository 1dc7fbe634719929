// ambrel-probe search DB "TEXT" [--now 2024-03-13T15:00] [--limit N] [--sort S] [--show N]
//                    [--totals apart|together]
// Runs a typed search against an index database as the application does and prints the parsed
// query, the statement with its arguments, SQLite's query plan, the row count, the first rows
// (10, or --show N) and the time the store call took. With --totals, the rows are followed by
// the search's totals and its matches by download source, read as a search screen reads them:
// "apart" by three store reads, "together" by the one read that gives all three.

#include "bench/probe/Probe.h"
#include "index/store/IndexStore.h"
#include "index/store/SearchSQL.h"
#include "search/QueryChip.h"
#include "search/QueryParser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace ambrel::probe {
namespace {

int usage()
{
    std::fprintf(stderr,
        "usage: ambrel-probe search DB \"TEXT\" [--now 2024-03-13T15:00] "
        "[--limit N] [--sort relevance|newest|oldest|name|largest|smallest|kind] [--show N] "
        "[--totals apart|together]\n");
    return 2;
}

// Renders an argument for display: NULL, text in single quotes, an integer, or otherwise a real
// printed with %.17g (0 if none can be read).
std::string valueText(const SqlValue& value)
{
    if (value.isNull())
        return "NULL";
    if (auto text = value.toText())
        return "'" + *text + "'";
    // Integers are told apart by the stored variant alternative, so a real value is never printed
    // as an integer.
    if (std::holds_alternative<std::int64_t>(value.storage()))
        return std::to_string(*value.toInteger());
    char number[64];
    std::snprintf(number, sizeof number, "%.17g", value.toReal().value_or(0));
    return number;
}

void printPlan(IndexStore& store, const SearchStatement& statement)
{
    // Runs SQLite's EXPLAIN QUERY PLAN on the same SQL with the same arguments through a pooled
    // read connection, printing the detail column of each plan row.
    store.pool().read([&](DatabaseConnection& db) {
        db.forEachRow("EXPLAIN QUERY PLAN " + statement.sql, statement.arguments,
            [](const SqlRow& row) { std::printf("  %s\n", row.text("detail").c_str()); });
    });
}

int run(std::span<char*> args)
{
    std::optional<std::string> database;
    std::optional<std::string> text;
    std::optional<std::string> nowText;
    // The limit goes into the SQL; `shown` only limits how many of the returned rows are printed.
    int limit = 20;
    std::size_t shown = 10;
    FileSort sort = FileSort::relevance;
    std::optional<bool> together;
    for (std::size_t index = 0; index < args.size(); ++index) {
        const std::string_view arg = args[index];
        const bool hasValue = index + 1 < args.size();
        if (arg == "--now" && hasValue) {
            nowText = args[++index];
        } else if (arg == "--limit" && hasValue) {
            limit = std::atoi(args[++index]);
        } else if (arg == "--show" && hasValue) {
            // A negative value is clamped to 0, which prints no rows.
            shown = static_cast<std::size_t>(std::max(0, std::atoi(args[++index])));
        } else if (arg == "--sort" && hasValue) {
            auto named = FileSort::fromRawValue(args[++index]);
            if (!named)
                return usage();
            sort = *named;
        } else if (arg == "--totals" && hasValue) {
            const std::string_view how = args[++index];
            if (how != "apart" && how != "together")
                return usage();
            // Empty means no totals; false means three separate reads; true means one combined
            // read.
            together = how == "together";
        } else if (!arg.starts_with("--") && !database) {
            database = std::string(arg);
        } else if (!arg.starts_with("--") && !text) {
            text = std::string(arg);
        } else {
            return usage();
        }
    }
    if (!database || !text)
        return usage();
    if (!std::filesystem::exists(*database)) {
        std::fprintf(stderr, "ambrel-probe search: no database at %s\n", database->c_str());
        return 1;
    }

    const Calendar calendar = Calendar::current().resolved();
    double now = QueryParser::systemNow();
    if (nowText) {
        WallClock time;
        int consumed = -1;
        // Only the minute form is accepted here; seconds, or any trailing text, make consumed
        // differ from the length, and the command exits 2.
        std::sscanf(nowText->c_str(), "%4d-%2d-%2dT%2d:%2d%n", &time.year, &time.month, &time.day,
            &time.hour, &time.minute, &consumed);
        const auto instant
            = consumed == static_cast<int>(nowText->size()) ? calendar.instant(time) : std::nullopt;
        if (!instant) {
            std::fprintf(stderr,
                "ambrel-probe search: \"%s\" is no local time (use "
                "2024-03-13T15:00)\n",
                nowText->c_str());
            return 2;
        }
        now = *instant;
    }
    const SearchQuery query = QueryParser(calendar, [now] { return now; }).parse(*text);

    std::printf("query:\n");
    for (const auto& chip : query.chips())
        std::printf("  chip  %s\n", chip.label.c_str());
    std::printf("  full-text pattern  %s\n", query.ftsPattern().value_or("(none)").c_str());

    try {
        IndexStore store(*database);
        // Built only to print the SQL, its arguments and its plan; the timed reads below are the
        // store's own calls.
        const SearchStatement statement = searchSQL(query, sort, limit);
        std::printf("sql:\n  %s\narguments:\n", statement.sql.c_str());
        for (const auto& argument : statement.arguments)
            std::printf("  %s\n", valueText(argument).c_str());
        std::printf("plan:\n");
        printPlan(store, statement);

        // The timer covers only the store reads, not the plan or any printing.
        const auto start = std::chrono::steady_clock::now();
        SearchResults results;
        // "together" makes one combined call; "apart" makes three calls (search, summary,
        // sourceCounts); without --totals only the search runs.
        if (together && *together) {
            results = store.searchWithTotals(query, sort, limit, false);
        } else {
            results.files = store.search(query, sort, limit);
            if (together) {
                results.summary = store.summary(query, 0);
                results.sources = store.sourceCounts(query, false);
            }
        }
        const std::vector<FileRecord>& records = results.files;
        const double elapsed
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count();
        std::printf("rows: %zu\n", records.size());
        // Prints at most `shown` rows: with 20 rows and --show 3, three are printed.
        for (std::size_t i = 0; i < records.size() && i < shown; ++i) {
            const FileRecord& record = records[i];
            std::printf("  %s  [%s, %lld bytes, %.0f]%s%s\n", record.path.c_str(),
                std::string(record.category.rawValue()).c_str(),
                static_cast<long long>(record.size), record.effectiveDate(),
                record.snippet ? "  … " : "", record.snippet ? record.snippet->c_str() : "");
        }
        // Totals and per-source lines are printed only when --totals was given, in either mode.
        if (together) {
            std::printf("totals: %lld files, %lld bytes, %.17g s\n",
                static_cast<long long>(results.summary.count),
                static_cast<long long>(results.summary.bytes), results.summary.duration);
            for (const SourceCount& source : results.sources) {
                std::printf("  from %s: %lld files, %lld bytes, latest %.17g\n",
                    source.source.c_str(), static_cast<long long>(source.count),
                    static_cast<long long>(source.bytes), source.latest);
            }
        }
        std::printf("elapsed: %.2f ms\n", elapsed);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ambrel-probe search: %s\n", error.what());
        return 1;
    }
    return 0;
}

const Registration registration("search",
    "DB \"TEXT\" [--now 2024-03-13T15:00] [--limit N] [--sort S] [--show N] [--totals "
    "apart|together]",
    run);

} // namespace
} // namespace ambrel::probe
