#pragma once
// Helpers shared by the extraction tests: targets for fixture files and damaged copies of them.

#include "index/ExtractionTarget.h"

#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <string>

namespace ambrel::fixtures {

inline ExtractionTarget target(
    const std::string& path, const std::string& category, const std::string& ext)
{
    return {path, category, ext, false, 0};
}

inline constexpr int wholeFile = -1;
inline constexpr int noise = -2;

// Writes `source` into dir as "bad.<ext>": its first `keep` bytes, all of it (wholeFile), or as
// many bytes of noise (noise). Returns the copy's path.
inline std::string damagedCopy(
    const QTemporaryDir& dir, const std::string& source, int keep, const std::string& ext)
{
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (keep >= 0) {
        bytes.resize(std::min<std::size_t>(bytes.size(), std::size_t(keep)));
    } else if (keep == noise) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    const std::string path = dir.filePath(QString::fromStdString("bad." + ext)).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace ambrel::fixtures
