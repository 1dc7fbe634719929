#pragma once

// CaseText: the shared machinery of the file model's plain enumerations (categories, sort
// orders): each case's raw string and English title, lookup of a case by its exact raw string,
// and hashing by the raw string.

#include "core/Hasher.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace ambrel {

struct CaseText {
    std::string_view raw;
    std::string_view title;
};

// The case whose raw string is exactly `raw` (case-sensitive), or nothing.
template<typename Case>
std::optional<Case> caseWithRawValue(std::span<const Case> cases, std::string_view raw)
{
    for (Case value : cases) {
        if (value.rawValue() == raw)
            return value;
    }
    return std::nullopt;
}

template<typename Case> std::size_t hashOfRawValue(Case value)
{
    Hasher hasher;
    hasher.add(value.rawValue());
    return hasher.result();
}

} // namespace ambrel
