#include "index/tidy/TrashService.h"

#include "core/Hasher.h"
#include "index/platform/FreedesktopTrash.h"
#include "index/store/IndexStore.h"
#include "index/platform/MetadataReader.h"

#include <QUuid>
#include <chrono>

namespace ambrel {
namespace {

double currentTime()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

std::int64_t TrashService::Batch::totalBytes() const
{
    std::int64_t bytes = 0;
    for (const Item& item : items)
        bytes += item.size;
    return bytes;
}

std::optional<std::string> TrashService::defaultTrash(const std::string& path)
{
    return FreedesktopTrash(FreedesktopTrash::homeTrashPath()).moveToTrash(path);
}

TrashService::TrashService(IndexStore& store, Trash trash)
    : store_(store)
    , trash_(std::move(trash))
{
}

TrashService::MoveResult TrashService::moveToTrash(const std::vector<FileRecord>& files) const
{
    MoveResult result;
    std::vector<Item> items;
    for (const FileRecord& file : files) {
        std::optional<std::string> trashed;
        try {
            trashed = trash_(file.path);
        } catch (const std::exception&) {
            trashed.reset();
        }
        if (trashed)
            items.push_back({file.path, *trashed, file.size});
        else
            result.failed.push_back(file.path);
    }
    if (items.empty())
        return result;

    Batch batch {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(),
        std::move(items), currentTime()};
    try {
        store_.pool().write([&](DatabaseConnection& db) {
            for (const Item& item : batch.items)
                db.execute("INSERT INTO trashLog (batch, originalPath, trashedPath, size, "
                           "trashedAt) VALUES (?, ?, ?, ?, ?)",
                    {batch.id, item.originalPath, item.trashedPath, item.size, batch.date});
        });
    } catch (const std::exception&) {
        // The files stay in the Trash; without a log entry the batch is only in the caller's hands.
    }
    try {
        std::vector<std::string> paths;
        for (const Item& item : batch.items)
            paths.push_back(item.originalPath);
        store_.remove(paths);
    } catch (const std::exception&) {
        // Their rows stay until the indexer notices the files are gone.
    }
    result.batch = std::move(batch);
    return result;
}

std::optional<TrashService::Batch> TrashService::lastBatch() const
{
    try {
        return store_.pool().read([](DatabaseConnection& db) -> std::optional<Batch> {
            const auto newest = db.fetchValue(
                "SELECT batch FROM trashLog ORDER BY trashedAt DESC, id DESC LIMIT 1");
            if (!newest)
                return std::nullopt;
            const auto id = newest->toText();
            if (!id)
                return std::nullopt;
            Batch batch {*id, {}, 0};
            const auto rows
                = db.fetchAll("SELECT * FROM trashLog WHERE batch = ? ORDER BY id", {*id});
            for (const SqlRow& row : rows)
                batch.items.push_back(
                    {row.text("originalPath"), row.text("trashedPath"), row.integer("size")});
            if (rows.empty())
                return std::nullopt;
            batch.date = rows.front().real("trashedAt");
            return batch;
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string> TrashService::putBack(const Batch& batch) const
{
    std::vector<std::string> failed;
    std::vector<FileRecord> restored;
    for (const Item& item : batch.items) {
        if (FreedesktopTrash::putBack(item.trashedPath, item.originalPath)
            != FreedesktopTrash::PutBack::restored) {
            failed.push_back(item.originalPath);
            continue;
        }
        // Back in place; indexed again when it is something the index keeps.
        if (auto record = MetadataReader::readFetchingValues(item.originalPath))
            restored.push_back(std::move(*record));
    }
    try {
        store_.upsert(restored);
    } catch (const std::exception&) {
        // The indexer picks the files up on its next look.
    }
    try {
        store_.pool().write([&](DatabaseConnection& db) {
            db.execute("DELETE FROM trashLog WHERE batch = ?", {batch.id});
        });
    } catch (const std::exception&) {
    }
    return failed;
}

} // namespace ambrel

std::size_t std::hash<ambrel::TrashService::Item>::operator()(
    const ambrel::TrashService::Item& item) const noexcept
{
    ambrel::Hasher hasher;
    hasher.add(item.originalPath);
    hasher.add(item.trashedPath);
    hasher.add(item.size);
    return hasher.result();
}

std::size_t std::hash<ambrel::TrashService::Batch>::operator()(
    const ambrel::TrashService::Batch& batch) const noexcept
{
    ambrel::Hasher hasher;
    hasher.add(batch.id);
    hasher.add(std::uint64_t(batch.items.size()));
    for (const auto& item : batch.items)
        hasher.add(std::uint64_t(std::hash<ambrel::TrashService::Item> {}(item)));
    hasher.add(batch.date);
    return hasher.result();
}
