#pragma once
// Where a searched file was downloaded from.

#include <cstddef>
#include <string>
#include <utility>

namespace ambrel {

struct SourceFilter {
    enum class Case {
        known, // attributed to the known source whose id is `value` ("gmail")
        website, // downloaded from the site `value`, a host that is no known source
        anyDownload, // any download source at all; `value` is empty
    };

    Case kind = Case::anyDownload;
    std::string value;

    static SourceFilter known(std::string id) { return {Case::known, std::move(id)}; }
    static SourceFilter website(std::string host) { return {Case::website, std::move(host)}; }
    static SourceFilter anyDownload() { return {Case::anyDownload, {}}; }

    // "From Gmail" (the known source's display name, or the id itself when it is unknown),
    // "From example.com", or "Downloaded".
    std::string label() const;

    // Case and text, the text by canonical equivalence.
    bool operator==(const SourceFilter& other) const;
    std::size_t hash() const;
};

} // namespace ambrel

template<> struct std::hash<ambrel::SourceFilter> {
    std::size_t operator()(const ambrel::SourceFilter& filter) const { return filter.hash(); }
};
