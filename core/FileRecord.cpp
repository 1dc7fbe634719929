/*
 * Implements FileRecord's equality, hash, effective date and file URL. Equality and the hash must
 * agree field for field. Path and name compare and hash as raw bytes, while the extension, content
 * type, source, device, tag and snippet texts go through CanonicalText in both equal and addTo. An
 * optional text matches only when both sides are absent, or both are present and equivalent; the
 * hash mirrors this with a presence marker.
 */
#include "core/FileRecord.h"

#include "core/CanonicalText.h"
#include "core/Hasher.h"

#include <algorithm>

namespace ambrel {
namespace {

// Both absent counts as equal; one absent and one present never does.
bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    return a.has_value() == b.has_value() && (!a || CanonicalText::equal(*a, *b));
}

// Lengths must match and order matters: {"a", "b"} differs from {"b", "a"}.
bool sameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    return std::ranges::equal(a, b,
        [](const std::string& x, const std::string& y) { return CanonicalText::equal(x, y); });
}

void addText(Hasher& hasher, const std::optional<std::string>& text)
{
    hasher.add(text.has_value());
    if (text)
        CanonicalText::addTo(hasher, *text);
}

} // namespace

bool operator==(const FileRecord& a, const FileRecord& b)
{
    // Doubles compare with ==, so 0.0 equals -0.0; the Hasher hashes negative zero as zero to stay
    // consistent.
    return a.path == b.path && a.name == b.name
        && CanonicalText::equal(a.fileExtension, b.fileExtension)
        && sameText(a.contentType, b.contentType) && a.category == b.category && a.size == b.size
        && a.createdAt == b.createdAt && a.modifiedAt == b.modifiedAt && a.addedAt == b.addedAt
        && a.isScreenshot == b.isScreenshot && a.isCloudOnly == b.isCloudOnly
        && sameText(a.sourceURL, b.sourceURL) && sameText(a.source, b.source)
        && sameText(a.sourceHost, b.sourceHost) && a.pixelWidth == b.pixelWidth
        && a.pixelHeight == b.pixelHeight && a.duration == b.duration
        && sameText(a.deviceMake, b.deviceMake) && sameText(a.deviceModel, b.deviceModel)
        && a.hasText == b.hasText && sameTexts(a.tags, b.tags) && sameText(a.snippet, b.snippet);
}

double FileRecord::effectiveDate() const
{
    // With addedAt 200 and modifiedAt 100 the result is 200; with addedAt 50 it is 100; with no
    // addedAt it is modifiedAt.
    if (addedAt && *addedAt >= modifiedAt)
        return *addedAt;
    return modifiedAt;
}

std::string FileRecord::url() const
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result = "file://";
    // Only a lower bound: each encoded byte adds three characters instead of one.
    result.reserve(result.size() + path.size());
    for (unsigned char byte : path) {
        const bool safe = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9') || byte == '/' || byte == '-' || byte == '.'
            || byte == '_' || byte == '~';
        if (safe) {
            result += static_cast<char>(byte);
        } else {
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0x0f];
        }
    }
    return result;
}

} // namespace ambrel

std::size_t std::hash<ambrel::FileRecord>::operator()(
    const ambrel::FileRecord& record) const noexcept
{
    using ambrel::CanonicalText::addTo;
    ambrel::Hasher hasher;
    hasher.add(record.path);
    hasher.add(record.name);
    addTo(hasher, record.fileExtension);
    ambrel::addText(hasher, record.contentType);
    // Category is hashed by its raw string, which matches the enum equality used in operator==.
    hasher.add(record.category.rawValue());
    hasher.add(record.size);
    hasher.add(record.createdAt);
    hasher.add(record.modifiedAt);
    hasher.add(record.addedAt);
    hasher.add(record.isScreenshot);
    hasher.add(record.isCloudOnly);
    ambrel::addText(hasher, record.sourceURL);
    ambrel::addText(hasher, record.source);
    ambrel::addText(hasher, record.sourceHost);
    hasher.add(record.pixelWidth);
    hasher.add(record.pixelHeight);
    hasher.add(record.duration);
    ambrel::addText(hasher, record.deviceMake);
    ambrel::addText(hasher, record.deviceModel);
    hasher.add(record.hasText);
    // The tag count goes first, so tag lists that split the same characters differently hash
    // apart.
    hasher.add(std::uint64_t(record.tags.size()));
    for (const std::string& tag : record.tags)
        addTo(hasher, tag);
    ambrel::addText(hasher, record.snippet);
    return hasher.result();
}
