#pragma once
// What the extractors need to know about one indexed file: where it is, what it is, and the
// modification time that was read with it. Results are tied to that time, so a file changed
// meanwhile keeps its work pending.

#include "core/FileRecord.h"

#include <string>
#include <vector>

namespace ambrel {

struct ExtractionTarget {
    std::string path;
    std::string category; // a file category's raw value: "images", "videos", "music", ...
    std::string fileExtension; // lower case, without the dot
    bool isCloudOnly = false;
    double modifiedAt = 0;

    static ExtractionTarget of(const FileRecord& record)
    {
        return {record.path, std::string(record.category.rawValue()), record.fileExtension,
            record.isCloudOnly, record.modifiedAt};
    }

    static std::vector<ExtractionTarget> ofAll(const std::vector<FileRecord>& records)
    {
        std::vector<ExtractionTarget> targets;
        targets.reserve(records.size());
        for (const auto& record : records)
            targets.push_back(of(record));
        return targets;
    }

    bool operator==(const ExtractionTarget&) const = default;
};

} // namespace ambrel
