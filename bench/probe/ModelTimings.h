#pragma once
// Timings of the application model on an existing index, as the interface sees them: from the
// moment the search debounce fires, or a destination is set, to the moment the load's result is
// applied in the model. Shared by `ambrel-probe model` and ModelBench. Needs a QCoreApplication.

#include <optional>
#include <string>
#include <vector>

namespace ambrel::bench {

struct ModelTiming {
    std::string name; // "search", "load-home", "stats" …
    double milliseconds = 0; // median
};

struct ModelTimingOptions {
    int repeat = 11;
    // The searched word; by default the indexed word whose rows come nearest to 1 % of the index.
    std::optional<std::string> word;
    // Each timed search comes right after a commit to the index (a row added to a table of the
    // benchmark's own, probe_commit), which empties every reader's page cache: the search a
    // user makes while the indexer writes. Writes to the index: give it a copy.
    bool afterCommit = false;
    // The first timed search comes this many seconds after the first screen's load was applied
    // (a user who opens the window, looks, then types); by default at once.
    std::optional<int> typingAfterSeconds;
};

struct ModelTimings {
    std::vector<ModelTiming> timings;
    std::string word; // the word searched
    long long wordRows = 0; // files the search matches
    long long rows = 0; // files in the index
};

// This process's peak resident memory so far, in MB. Pages of the index that SQLite maps count
// once for each connection that touched them.
double peakMegabytes();

// Throws std::exception when the index cannot be opened or no word can be chosen.
ModelTimings measureModel(const std::string& database, const ModelTimingOptions& options);

} // namespace ambrel::bench
