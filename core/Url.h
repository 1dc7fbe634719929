#pragma once

// Url: a parsed web address from a file's where-from list, giving its scheme, its host and its
// full text. Parsing follows the generic URI syntax (absolute URLs and relative references), also
// accepting the few characters browsers leave unescaped in paths and queries ("[]{}|^`"): text
// with a character that has no place in a URL (a space, a non-ASCII byte, a stray "%") does not
// parse, so a garbled attribute is skipped rather than guessed at.

#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

class Url {
public:
    // Nothing for empty text and for text that is not a URL.
    static std::optional<Url> parse(std::string_view text);

    // The scheme as written ("HTTPS"); nothing for a relative reference.
    const std::optional<std::string>& scheme() const { return scheme_; }
    // The host with percent-escapes decoded and without the brackets of an IPv6 literal;
    // nothing when the URL has no authority or an empty host.
    const std::optional<std::string>& host() const { return host_; }
    // The URL's full text as given.
    const std::string& text() const { return text_; }

    friend bool operator==(const Url&, const Url&) = default;

private:
    std::optional<std::string> scheme_;
    std::optional<std::string> host_;
    std::string text_;
};

} // namespace ambrel
