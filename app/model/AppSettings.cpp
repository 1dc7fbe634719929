#include "app/model/AppSettings.h"

#include <QSettings>
#include <QStandardPaths>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ambrel {

namespace {

// Reads come from a copy in memory, taken when the store is made and kept up with its own
// writes. Writes reach the file on a thread of their own, which begins each at once: writing
// the file (a lock, a whole new file, a rename and a wait for the disk) took a third of a second
// on a busy disk, and the interface thread waited for it. The store waits for the last write
// when it goes, so a write made before a normal quit is never lost.
class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(const QString& path)
        : path_(path)
    {
        const QSettings settings(path, QSettings::IniFormat);
        for (const QString& key : settings.allKeys())
            values_[key] = settings.value(key);
        writer_ = std::thread([this] { writeUntilStopped(); });
    }
    ~FileSettingsStore() override
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        writer_.join();
    }

    QVariant value(const QString& key) const override
    {
        const auto found = values_.find(key);
        return found == values_.end() ? QVariant() : found->second;
    }
    void setValue(const QString& key, const QVariant& value) override
    {
        values_[key] = value;
        {
            const std::lock_guard lock(mutex_);
            queued_.emplace_back(key, value);
        }
        wake_.notify_one();
    }

private:
    void writeUntilStopped()
    {
        // The file's only QSettings while the store lives: no other one waits on its lock.
        QSettings settings(path_, QSettings::IniFormat);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
            if (queued_.empty())
                return;
            const auto writes = std::exchange(queued_, {});
            lock.unlock();
            for (const auto& [key, value] : writes)
                settings.setValue(key, value);
            settings.sync();
            lock.lock();
        }
    }

    const QString path_;
    std::map<QString, QVariant> values_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::pair<QString, QVariant>> queued_;
    bool stopping_ = false;
    std::thread writer_;
};

bool isLaunchKey(const QString& argument)
{
    return argument.size() > 1 && argument[0] == QLatin1Char('-') && argument[1].isLetter();
}

} // namespace

std::unique_ptr<SettingsStore> makeFileSettingsStore()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return makeFileSettingsStore(base + QStringLiteral("/Ambrel/Ambrel.conf"));
}

std::unique_ptr<SettingsStore> makeFileSettingsStore(const QString& path)
{
    return std::make_unique<FileSettingsStore>(path);
}

QVariant MemorySettingsStore::value(const QString& key) const
{
    const auto found = values_.find(key);
    return found == values_.end() ? QVariant() : found->second;
}

void MemorySettingsStore::setValue(const QString& key, const QVariant& value)
{
    values_[key] = value;
}

AppSettings::AppSettings(const QStringList& arguments, std::unique_ptr<SettingsStore> store)
    : store_(std::move(store))
{
    for (qsizetype index = 0; index + 1 < arguments.size(); ++index) {
        if (isLaunchKey(arguments[index])) {
            launch_[arguments[index].mid(1)] = arguments[index + 1];
            ++index;
        }
    }
}

QVariant AppSettings::value(const QString& key) const
{
    const auto launched = launch_.find(key);
    if (launched != launch_.end())
        return launched->second;
    return store_ ? store_->value(key) : QVariant();
}

std::optional<std::string> AppSettings::string(const QString& key) const
{
    const QVariant stored = value(key);
    switch (stored.typeId()) {
    case QMetaType::QString:
        return stored.toString().toStdString();
    case QMetaType::QByteArray:
        return stored.toByteArray().toStdString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return stored.toString().toStdString();
    default:
        return std::nullopt;
    }
}

bool AppSettings::boolean(const QString& key) const
{
    const QVariant stored = value(key);
    switch (stored.typeId()) {
    case QMetaType::Bool:
        return stored.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return stored.toDouble() != 0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = stored.toString().trimmed();
        return text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || text == QLatin1String("1");
    }
    default:
        return false;
    }
}

void AppSettings::setValue(const QString& key, const QVariant& value)
{
    if (store_)
        store_->setValue(key, value);
}

} // namespace ambrel
