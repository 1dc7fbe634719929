#pragma once
// A named period that a query word stands for ("today", "last week", "recent").

namespace ambrel {

enum class RelativePeriod {
    today,
    yesterday,
    thisWeek,
    lastWeek,
    thisMonth,
    lastMonth,
    thisYear,
    lastYear,
    pastYear,
    recent,
    old,
};

} // namespace ambrel
