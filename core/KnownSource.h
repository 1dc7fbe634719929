#pragma once

// KnownSource: one of the services a download can come from (mail, chat, cloud storage, social
// networks, design tools, browser extensions), with the hosts and URL schemes that identify it.
// A downloaded file's origin is stored as a source id, the query language names sources by id,
// and the library lists downloads by source under its display name.

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

struct KnownSource {
    std::string id; // stable lower-case identifier, stored in the index
    std::string name; // display name
    // Lower-case host names without "www."; each matches itself and every host below it.
    std::vector<std::string> hosts;
    std::vector<std::string> schemes; // lower-case URL schemes

    // The 24 sources, in the order matching tries them.
    static std::span<const KnownSource> all();
    // The source id of a download from any other website: "web".
    static constexpr std::string_view webSourceID = "web";
    static const std::map<std::string, KnownSource, std::less<>>& byID();
    // The source with this id (exact, case-sensitive), or null.
    static const KnownSource* source(std::string_view id);
    // "Any website" for "web", the source's name for a known id, the id itself otherwise.
    static std::string displayName(std::string_view id);

    friend bool operator==(const KnownSource&, const KnownSource&) = default;
};

} // namespace ambrel

template<> struct std::hash<ambrel::KnownSource> {
    std::size_t operator()(const ambrel::KnownSource& source) const noexcept;
};
