#pragma once
// One removable part of a search query: a kind, a term or one of its optional fields.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "core/FileKind.h"

namespace ambrel {

struct QueryFacet {
    enum class Case { kind, date, minSize, maxSize, source, device, minDuration, term };

    Case which = Case::date;
    // The kind, for Case::kind.
    std::optional<FileKind> fileKind;
    // The term, for Case::term.
    std::string text;

    static QueryFacet kind(FileKind kind) { return {Case::kind, std::move(kind), {}}; }
    static QueryFacet date() { return {Case::date, {}, {}}; }
    static QueryFacet minSize() { return {Case::minSize, {}, {}}; }
    static QueryFacet maxSize() { return {Case::maxSize, {}, {}}; }
    static QueryFacet source() { return {Case::source, {}, {}}; }
    static QueryFacet device() { return {Case::device, {}, {}}; }
    static QueryFacet minDuration() { return {Case::minDuration, {}, {}}; }
    static QueryFacet term(std::string term) { return {Case::term, {}, std::move(term)}; }

    // Same case and, for a kind or a term, an equal value (terms by canonical equivalence).
    bool operator==(const QueryFacet& other) const;
    std::size_t hash() const;
};

} // namespace ambrel

template<> struct std::hash<ambrel::QueryFacet> {
    std::size_t operator()(const ambrel::QueryFacet& facet) const { return facet.hash(); }
};
