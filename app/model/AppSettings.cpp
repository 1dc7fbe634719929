#include "app/model/AppSettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace ambrel {

namespace {

class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(const QString& path)
        : settings_(path, QSettings::IniFormat)
    {
    }

    QVariant value(const QString& key) const override { return settings_.value(key); }
    void setValue(const QString& key, const QVariant& value) override
    {
        settings_.setValue(key, value);
        settings_.sync();
    }

private:
    QSettings settings_;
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
