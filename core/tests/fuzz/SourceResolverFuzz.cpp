// Source resolution over arbitrary where-from lists: the input's bytes split at newlines into
// the list's texts, so one input can mix URLs, garbage and empty entries.
#include "core/SourceResolver.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> whereFroms;
    std::size_t start = 0;
    while (start <= input.size()) {
        const auto end = input.find('\n', start);
        whereFroms.emplace_back(
            input.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }

    const auto resolution = ambrel::SourceResolver::resolve(whereFroms);
    if (resolution) {
        // A resolution always names a source and remembers one of the given texts.
        if (resolution->source.empty())
            std::abort();
        bool urlIsGiven = false;
        for (const std::string& text : whereFroms)
            urlIsGiven = urlIsGiven || text == resolution->url;
        if (!urlIsGiven)
            std::abort();
        if (resolution->source == ambrel::KnownSource::webSourceID && !resolution->host)
            std::abort();
    }
    for (const std::string& text : whereFroms) {
        ambrel::SourceResolver::registrableDomain(text);
        if (const auto url = ambrel::Url::parse(text)) {
            ambrel::SourceResolver::knownSource(*url);
            ambrel::SourceResolver::normalizedHost(*url);
        }
    }
    return 0;
}
