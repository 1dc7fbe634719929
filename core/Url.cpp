/*
 * Parses URL text by cutting it from the outside in: an optional scheme, then the fragment, the
 * query, an optional authority and finally the path. The text is rejected as soon as one part
 * fails its character class. isValidPart checks each part with a predicate and demands that every
 * "%" start a two-hex-digit escape. parseAuthority drops any user info, keeps an IPv6 literal as
 * written and percent-decodes a registered name into the host. Only the scheme, host and full text
 * are stored.
 */
#include "core/Url.h"

#include <algorithm>

namespace ambrel {

namespace {

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c)
{
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelimiter(char c)
{
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    // The caller has already checked isHex; OR-ing with 0x20 lower-cases an ASCII letter, so 'F'
    // and 'f' both give 15.
    return (c | 0x20) - 'a' + 10;
}

// Checks text against a character class where "%" must start an escape of two hex digits.
template<typename Allowed> bool isValidPart(std::string_view text, Allowed allowed)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Two characters must follow the "%": a "%4" at the end fails because i + 2 equals the
            // size.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return false;
            i += 2;
        } else if (!allowed(text[i])) {
            return false;
        }
    }
    return true;
}

// Browsers write some characters unescaped in paths and queries ("?files[]=1", "{id}"), so
// these are accepted there besides the generic syntax's own.
bool isBrowserLeftCharacter(char c)
{
    return std::string_view("[]{}|^`").find(c) != std::string_view::npos;
}

bool isPathCharacter(char c)
{
    return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/'
        || isBrowserLeftCharacter(c);
}

bool isQueryCharacter(char c)
{
    return isPathCharacter(c) || c == '?';
}

bool isValidScheme(std::string_view text)
{
    return !text.empty() && isAlpha(text.front()) && std::ranges::all_of(text, [](char c) {
        return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
    });
}

std::string percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only well-formed escapes are decoded ("%41" gives "A"); anything else is copied as is.
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Parses "userinfo@host:port"; returns false when it is malformed. `host` stays empty for an
// empty host.
bool parseAuthority(std::string_view authority, std::string& host)
{
    if (const auto at = authority.find('@'); at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        if (!isValidPart(
                userInfo, [](char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':'; }))
            return false;
        authority.remove_prefix(at + 1);
    }
    std::string_view port;
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        // close == 1 means "[]", an empty literal. The literal allows "%" without two hex digits
        // after it and is stored without decoding.
        if (close == std::string_view::npos || close == 1)
            return false;
        const std::string_view literal = authority.substr(1, close - 1);
        const bool validLiteral = std::ranges::all_of(literal,
            [](char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '%'; });
        if (!validLiteral)
            return false;
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(':'))
            return false;
        port = after.empty() ? after : after.substr(1);
        host = std::string(literal);
    } else {
        // The last colon splits off the port, so "host:80" gives "host" and "80"; a colon left in
        // the name fails its check below.
        const auto colon = authority.rfind(':');
        std::string_view name = authority;
        if (colon != std::string_view::npos) {
            name = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (!isValidPart(name, [](char c) { return isUnreserved(c) || isSubDelimiter(c); }))
            return false;
        host = percentDecoded(name);
    }
    // An empty port ("host:") passes, and the digits are not range-checked.
    return std::ranges::all_of(port, isDigit);
}

} // namespace

std::optional<Url> Url::parse(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    Url url;
    url.text_ = std::string(text);

    std::string_view rest = text;
    const auto firstDelimiter = rest.find_first_of(":/?#");
    if (firstDelimiter != std::string_view::npos && rest[firstDelimiter] == ':') {
        // A colon before any "/", "?" or "#" ends a scheme; in a relative reference it would
        // make the first path segment ambiguous, so such text is no URL.
        const std::string_view scheme = rest.substr(0, firstDelimiter);
        // A scheme that starts with a digit, as in "1x:y", makes the whole text fail rather than
        // be read as a relative path.
        if (!isValidScheme(scheme))
            return std::nullopt;
        url.scheme_ = std::string(scheme);
        rest.remove_prefix(firstDelimiter + 1);
    }

    // Fragment, then query, then the hierarchical part.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        // The fragment is cut first, so a "?" inside it is not taken for the start of the query.
        if (!isValidPart(rest.substr(hash + 1), isQueryCharacter))
            return std::nullopt;
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        if (!isValidPart(rest.substr(question + 1), isQueryCharacter))
            return std::nullopt;
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        // The query and fragment are already cut, so the authority runs to the first "/" or to the
        // end.
        const auto pathStart = rest.find('/');
        std::string host;
        if (!parseAuthority(rest.substr(0, pathStart), host))
            return std::nullopt;
        if (!host.empty())
            url.host_ = std::move(host);
        rest = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
    }
    // This also runs for relative references, so text such as "a b", with its space, fails here.
    if (!isValidPart(rest, isPathCharacter))
        return std::nullopt;
    return url;
}

} // namespace ambrel
