#pragma once
// Turns what a user types ("pdfs from last week", "videos over 1 GB", "zdjęcia z iphone'a")
// into a SearchQuery: kinds, a date window, size bounds, a download source, a capture device,
// and the words left over as full-text terms. It never sets a minimum duration (only shelf
// collections carry one).
//
// A single left-to-right pass over the tokens: at each position the longest rule that matches
// and accepts wins (on equal length the earlier rule: kinds, dates, sizes, sources, devices);
// a word no rule takes becomes a term unless it is a glue word. Time linear in the text.

#include <functional>
#include <string_view>

#include "search/Calendar.h"
#include "search/DateFilter.h"
#include "search/ListFilter.h"
#include "search/SearchQuery.h"

namespace ambrel {

class QueryParser {
public:
    // A clock: the current instant in seconds since 1970. Must be callable from any thread.
    using Clock = std::function<double()>;

    // The system clock.
    static double systemNow();

    // The user's calendar (following the system's settings) and the system clock.
    QueryParser();
    QueryParser(Calendar calendar, Clock now);

    // The calendar of every date window; replace it to change the next parse.
    Calendar calendar;
    // Read once per parse or date filter.
    Clock now;

    // The query a text stands for. Never fails; text without words gives the empty query.
    SearchQuery parse(std::string_view text) const;

    // The window of a list filter's date range, at this moment.
    DateFilter dateFilter(ListFilter::DateRange range) const;
};

} // namespace ambrel
