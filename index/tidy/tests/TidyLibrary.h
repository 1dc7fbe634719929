#pragma once
// A temporary home folder with an index over it, for the tidy engine's tests: files are written
// for real, read by the metadata reader and stored, so the index describes them exactly as a
// scan would.

#include "index/platform/MetadataReader.h"
#include "index/platform/tests/TreeFixture.h"
#include "index/store/IndexStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace ambrel::test {

class TidyLibrary {
public:
    TidyLibrary()
        : home(dir.filePath("home").toStdString())
        , databasePath(dir.filePath("data/index.sqlite").toStdString())
        , store(std::make_unique<IndexStore>(databasePath))
    {
    }

    // Writes the file at home/relative and indexes it; `adjust` may change the record first.
    FileRecord add(const std::string& relative, const std::string& bytes,
        const std::function<void(FileRecord&)>& adjust = {})
    {
        const std::string path = home + "/" + relative;
        if (!writeFile(path, bytes))
            qFatal("cannot write %s", path.c_str());
        return index(path, adjust);
    }

    FileRecord index(const std::string& path, const std::function<void(FileRecord&)>& adjust = {})
    {
        auto record = MetadataReader::readFetchingValues(path);
        if (!record)
            qFatal("not indexable: %s", path.c_str());
        if (adjust)
            adjust(*record);
        store->upsert({*record});
        return *record;
    }

    std::optional<std::string> storedDigest(const std::string& path) const
    {
        return store->pool().read([&](DatabaseConnection& db) {
            const auto value = db.fetchValue("SELECT contentHash FROM file WHERE path = ?", {path});
            return value ? value->toText() : std::nullopt;
        });
    }

    // Media metadata is stored apart from the record, as the media reader does.
    void setPixels(const std::string& path, std::int64_t width, std::int64_t height)
    {
        store->pool().write([&](DatabaseConnection& db) {
            db.execute("UPDATE file SET pixelWidth = ?, pixelHeight = ? WHERE path = ?",
                {width, height, path});
        });
    }

    void reopen()
    {
        store.reset();
        store = std::make_unique<IndexStore>(databasePath);
    }

    QTemporaryDir dir;
    std::string home;
    std::string databasePath;
    std::unique_ptr<IndexStore> store;
};

// Bytes of a given size from a seed; equal seeds give equal contents.
inline std::string contents(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

inline std::string readFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

inline double statusChangedAt(const std::string& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0)
        qFatal("cannot stat %s", path.c_str());
    return double(status.st_ctim.tv_sec) + double(status.st_ctim.tv_nsec) / 1e9;
}

// Writes new bytes and sets the modification time back, as a tool that keeps times does. The
// status-change time has a coarse clock: this waits for it to show the change.
inline void rewriteKeepingTime(const std::string& path, const std::string& bytes, double modifiedAt)
{
    const double before = statusChangedAt(path);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (!test::writeFile(path, bytes) || !test::setModified(path, modifiedAt))
            qFatal("cannot rewrite %s", path.c_str());
        if (statusChangedAt(path) != before)
            return;
        QTest::qSleep(2);
    }
    qFatal("the status-change time of %s never moved", path.c_str());
}

} // namespace ambrel::test
