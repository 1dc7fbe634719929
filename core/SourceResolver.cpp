#include "core/SourceResolver.h"

#include "core/TextCase.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ambrel {

namespace {

std::vector<std::string_view> labelsOf(std::string_view host)
{
    std::vector<std::string_view> labels;
    while (!host.empty()) {
        const auto dot = host.find('.');
        const std::string_view label = host.substr(0, dot);
        if (!label.empty())
            labels.push_back(label);
        if (dot == std::string_view::npos)
            break;
        host.remove_prefix(dot + 1);
    }
    return labels;
}

// An IPv6 literal holds colons; an IPv4 address ends with a label of digits, which no top-level
// domain does. Neither has a registrable part.
bool isIPAddress(std::string_view host, const std::vector<std::string_view>& labels)
{
    if (host.find(':') != std::string_view::npos)
        return true;
    return !labels.empty()
        && std::ranges::all_of(labels.back(), [](char c) { return c >= '0' && c <= '9'; });
}

bool hostLiesOn(std::string_view host, std::string_view listed)
{
    if (host == listed)
        return true;
    return host.size() > listed.size() && host.ends_with(listed)
        && host[host.size() - listed.size() - 1] == '.';
}

} // namespace

std::optional<std::string> SourceResolver::normalizedHost(const Url& url)
{
    if (!url.host())
        return std::nullopt;
    std::string host = lowerCased(*url.host());
    // "example.com." names the same host as "example.com".
    if (host.ends_with('.'))
        host.pop_back();
    if (host.empty())
        return std::nullopt;
    if (host.starts_with("www."))
        host.erase(0, 4);
    return host;
}

const KnownSource* SourceResolver::knownSource(const Url& url)
{
    const std::string scheme = url.scheme() ? lowerCased(*url.scheme()) : std::string();
    for (const KnownSource& source : KnownSource::all()) {
        if (std::ranges::find(source.schemes, scheme) != source.schemes.end())
            return &source;
    }
    const auto host = normalizedHost(url);
    if (!host)
        return nullptr;
    for (const KnownSource& source : KnownSource::all()) {
        for (const std::string& listed : source.hosts) {
            if (hostLiesOn(*host, listed))
                return &source;
        }
    }
    return nullptr;
}

std::string SourceResolver::registrableDomain(std::string_view host)
{
    const std::vector<std::string_view> labels = labelsOf(host);
    if (labels.size() < 3 || isIPAddress(host, labels))
        return std::string(host);
    static constexpr std::array<std::string_view, 7> secondLevel {
        "co", "com", "org", "net", "gov", "edu", "ac"};
    std::size_t keep = 2;
    if (labels.back().size() == 2
        && std::ranges::find(secondLevel, labels[labels.size() - 2]) != secondLevel.end())
        keep = 3;
    std::string domain;
    for (std::size_t i = labels.size() - keep; i < labels.size(); ++i) {
        if (!domain.empty())
            domain += '.';
        domain += labels[i];
    }
    return domain;
}

std::optional<SourceResolver::Resolution> SourceResolver::resolve(
    std::span<const std::string> whereFroms)
{
    std::vector<Url> urls;
    for (const std::string& text : whereFroms) {
        if (auto url = Url::parse(text))
            urls.push_back(std::move(*url));
    }
    const auto primary
        = std::ranges::find_if(urls, [](const Url& url) { return url.scheme().has_value(); });
    if (primary == urls.end())
        return std::nullopt;

    for (const Url& url : urls) {
        if (const KnownSource* source = knownSource(url))
            return Resolution {source->id, normalizedHost(url), url.text()};
    }

    // Any other site: the host from the last address that has one (the page the download was
    // started from usually comes last), the URL from the first address with a scheme. When no
    // address has a host, the primary has none either and there is nothing to attribute.
    std::optional<std::string> host;
    for (auto url = urls.rbegin(); url != urls.rend() && !host; ++url)
        host = normalizedHost(*url);
    if (!host)
        return std::nullopt;
    return Resolution {
        std::string(KnownSource::webSourceID), registrableDomain(*host), primary->text()};
}

} // namespace ambrel
