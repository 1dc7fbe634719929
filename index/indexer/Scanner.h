#pragma once
// The recursive walk of one root: every regular file and package below it becomes a FileRecord
// passed to a visit function, depth-first and pre-order (a folder's files, then its folders, each
// in the byte order of their names).
// Hidden items (names starting with ".") and the contents of packages and of excluded folders
// are never reached; symbolic links are never followed. The walk holds a few folder descriptors
// however deep the tree is. Stateless.

#include "core/FileRecord.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace ambrel {

class Scanner {
public:
    // Takes one record; may throw, which stops the walk.
    using Visit = std::function<void(FileRecord&&)>;
    // Asked for each regular file before its content type and attributes are read: true means
    // the caller already holds it unchanged (same modification time and size), so no record is
    // made and visit is not called for it. With a test, the attributes of a folder's entries
    // are read in the listing's order, a stretch at a time on a few threads, and those of the
    // entries left to visit are held until all are read (a folder of new files holds each
    // one's); without one, each is read as visited.
    using UnchangedTest
        = std::function<bool(const std::string& path, double modifiedAt, std::int64_t size)>;

    // Told the path of each folder, or other entry, that is there but could not be read (no
    // permission, no descriptor to spare, a listing that failed part-way). The walk goes on
    // without it; what the caller knew at and below that path still holds. An entry that
    // vanished during the walk is not reported: it is gone.
    using Unreadable = std::function<void(const std::string& path)>;

    // Walks `root` on the caller's thread, calling visit once per record in walk order. The
    // threads that help read attributes are started from the caller's, at its priority, and
    // end before this returns.
    // Unreadable entries are skipped and reported; a root that is missing yields nothing, one
    // that cannot be read is reported. Throws exactly what visit throws.
    static void scan(const std::string& root, const std::set<std::string>& excluded,
        const Visit& visit, const UnchangedTest& unchanged = {}, const Unreadable& unreadable = {});

    // True when a component of the path (relative to a root) starts with "." or is one of the
    // excluded names. Empty components ("a//b") are skipped.
    static bool isExcluded(std::string_view relativePath, const std::set<std::string>& excluded);
};

} // namespace ambrel
