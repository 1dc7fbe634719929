#pragma once
// A window on a file's effective date, with the text of its chip and what it was made from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "search/DateUnit.h"

namespace ambrel {

struct DateFilter {
    // What a window was made from, so a caller can render its own text for it. Each case is a
    // small value; `Meaning` holds exactly one of them.
    struct Today {
        bool operator==(const Today&) const = default;
    };
    struct Yesterday {
        bool operator==(const Yesterday&) const = default;
    };
    struct ThisWeek {
        bool operator==(const ThisWeek&) const = default;
    };
    struct SinceLastWeek {
        bool operator==(const SinceLastWeek&) const = default;
    };
    struct ThisMonth {
        bool operator==(const ThisMonth&) const = default;
    };
    struct SinceLastMonth {
        bool operator==(const SinceLastMonth&) const = default;
    };
    struct ThisYear {
        bool operator==(const ThisYear&) const = default;
    };
    // A calendar year, 1 January to the next 1 January.
    struct Year {
        int year = 0;
        bool operator==(const Year&) const = default;
    };
    // A whole calendar month; month 1 to 12.
    struct Month {
        int month = 1;
        int year = 0;
        bool operator==(const Month&) const = default;
    };
    // From the start of the day `count` units ago, open end ("last 3 months").
    struct Last {
        std::int64_t count = 0;
        DateUnit unit = DateUnit::day;
        bool operator==(const Last&) const = default;
    };
    // The calendar day, week, month or year holding the instant `count` units before now.
    struct Ago {
        std::int64_t count = 0;
        DateUnit unit = DateUnit::day;
        bool operator==(const Ago&) const = default;
    };
    // Everything before the instant `count` units before now.
    struct OlderThan {
        std::int64_t count = 0;
        DateUnit unit = DateUnit::day;
        bool operator==(const OlderThan&) const = default;
    };
    // Everything from the instant `count` units before now.
    struct NewerThan {
        std::int64_t count = 0;
        DateUnit unit = DateUnit::day;
        bool operator==(const NewerThan&) const = default;
    };
    // Any other window, such as the intersection of two filters.
    struct Custom {
        bool operator==(const Custom&) const = default;
    };

    using Meaning = std::variant<Today, Yesterday, ThisWeek, SinceLastWeek, ThisMonth,
        SinceLastMonth, ThisYear, Year, Month, Last, Ago, OlderThan, NewerThan, Custom>;

    // Inclusive lower bound in seconds since 1970; absent for none.
    std::optional<double> start;
    // Exclusive upper bound in seconds since 1970; absent for none.
    std::optional<double> end;
    // The English chip text: "Today", "Past week", "Last 3 weeks", "March 2024".
    std::string label;
    Meaning meaning = Custom {};

    // Whether an instant lies in the half-open window [start, end).
    bool contains(double instant) const;

    // The window both filters allow: the later start, the earlier end, the labels joined by
    // " and ", meaning Custom. It may be empty (start at or after end).
    DateFilter intersection(const DateFilter& other) const;

    // All four fields; labels by canonical equivalence.
    bool operator==(const DateFilter& other) const;
    std::size_t hash() const;
};

} // namespace ambrel

template<> struct std::hash<ambrel::DateFilter> {
    std::size_t operator()(const ambrel::DateFilter& filter) const { return filter.hash(); }
};
