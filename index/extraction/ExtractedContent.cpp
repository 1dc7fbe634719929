/*
 * Checks a classifier label byte by byte; a comma never passes, so tags joined with "," split back
 * unchanged.
 */
#include "index/extraction/ExtractedContent.h"

#include <algorithm>

namespace ambrel {

bool ExtractedContent::isTag(std::string_view tag)
{
    return tag.size() <= maxTagBytes && std::all_of(tag.begin(), tag.end(), [](char c) {
        // Read unsigned so bytes beyond ASCII compare above 0x7f.
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_'
            || byte >= 0x80;
    });
}

} // namespace ambrel
