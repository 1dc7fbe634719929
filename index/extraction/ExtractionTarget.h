#pragma once
// What the extractors need to know about one indexed file: where it is, what it is, and the
// modification time that was read with it. Results are tied to that time, so a file changed
// meanwhile keeps its work pending.

#include "core/FileRecord.h"

#include <set>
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

    // "txt", "md", "markdown", "csv", "tsv".
    static const std::set<std::string>& plainTextExtensions()
    {
        static const std::set<std::string> extensions {"txt", "md", "markdown", "csv", "tsv"};
        return extensions;
    }

    // Whether its text is read as plain text, which needs none of the decoders: the indexer
    // hands such files to a helper that does not load them.
    bool isPlainText() const
    {
        return !isCloudOnly && category != "images" && fileExtension != "pdf"
            && plainTextExtensions().contains(fileExtension);
    }

    bool operator==(const ExtractionTarget&) const = default;
};

} // namespace ambrel
