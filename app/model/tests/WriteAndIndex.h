#pragma once
// Writes a file and indexes it as a scan would: the metadata reader reads it and the store takes
// the record. `adjust` may change the record first (an old date, the screenshot flag); a changed
// modification date is given to the file too, so that the file says what its record says, as a
// move to the Trash checks. Any failure ends the test run: the fixture cannot stand.
//
//   writeAndIndex(*store, home + "/Downloads/a.png", bytes, [](FileRecord& r) {
//       r.isScreenshot = true;
//   });

#include "core/FileRecord.h"
#include "index/platform/MetadataReader.h"
#include "index/platform/tests/TreeFixture.h"
#include "index/store/IndexStore.h"

#include <QtGlobal>

#include <functional>
#include <string>

namespace ambrel::test {

inline FileRecord writeAndIndex(IndexStore& store, const std::string& path,
    const std::string& bytes, const std::function<void(FileRecord&)>& adjust = {})
{
    if (!writeFile(path, bytes))
        qFatal("cannot write %s", path.c_str());
    auto record = MetadataReader::readFetchingValues(path);
    if (!record)
        qFatal("not indexable: %s", path.c_str());
    if (adjust) {
        const double modifiedAt = record->modifiedAt;
        adjust(*record);
        if (record->modifiedAt != modifiedAt && !setModified(path, record->modifiedAt))
            qFatal("cannot date %s", path.c_str());
    }
    store.upsert({*record});
    return *record;
}

} // namespace ambrel::test
