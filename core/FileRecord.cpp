#include "core/FileRecord.h"

#include "core/Hasher.h"

namespace ambrel {

double FileRecord::effectiveDate() const
{
    if (addedAt && *addedAt >= modifiedAt)
        return *addedAt;
    return modifiedAt;
}

std::string FileRecord::url() const
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result = "file://";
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
    ambrel::Hasher hasher;
    hasher.add(record.path);
    hasher.add(record.name);
    hasher.add(record.fileExtension);
    hasher.add(record.contentType);
    hasher.add(record.category.rawValue());
    hasher.add(record.size);
    hasher.add(record.createdAt);
    hasher.add(record.modifiedAt);
    hasher.add(record.addedAt);
    hasher.add(record.isScreenshot);
    hasher.add(record.isCloudOnly);
    hasher.add(record.sourceURL);
    hasher.add(record.source);
    hasher.add(record.sourceHost);
    hasher.add(record.pixelWidth);
    hasher.add(record.pixelHeight);
    hasher.add(record.duration);
    hasher.add(record.deviceMake);
    hasher.add(record.deviceModel);
    hasher.add(record.hasText);
    hasher.add(record.tags);
    hasher.add(record.snippet);
    return hasher.result();
}
