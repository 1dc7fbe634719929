#pragma once

// SourceResolver: turns a downloaded file's where-from list (the addresses it came from, in the
// order the file system gives them) into a source attribution: one of the known services, or
// "web" for any other site, with the host and the URL to remember. Pure; takes any text.

#include "core/KnownSource.h"
#include "core/Url.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ambrel {

class SourceResolver {
public:
    struct Resolution {
        std::string source; // a known source id, or "web"
        // For a known source, the normalized host of the URL that matched (absent when it has
        // none); for "web", the registrable domain.
        std::optional<std::string> host;
        std::string url; // the full text of the URL to remember

        friend bool operator==(const Resolution&, const Resolution&) = default;
    };

    // Nothing when no address parses with a scheme, or when no address gives a host and none
    // belongs to a known source.
    static std::optional<Resolution> resolve(std::span<const std::string> whereFroms);

    // The host lower-cased, without one trailing dot and without a leading "www."; nothing
    // when the URL has no host or it is empty.
    static std::optional<std::string> normalizedHost(const Url& url);
    // The first source whose scheme the URL has, else the first on whose hosts the URL's host
    // lies; null when none.
    static const KnownSource* knownSource(const Url& url);
    // The part of a host that names the site ("bbc.co.uk" for "news.bbc.co.uk"). IP addresses
    // come back unchanged.
    static std::string registrableDomain(std::string_view host);
};

} // namespace ambrel
