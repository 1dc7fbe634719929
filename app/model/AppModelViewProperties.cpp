// The QML face of AppModel's observed fields: texts for enumerations, Qt types for values.

#include "app/model/AppModel.h"

#include <QString>
#include <QVariantMap>

namespace ambrel {

namespace {

QVariantMap bucket(const LibraryStats::Bucket& bucket)
{
    return {{QStringLiteral("count"), QVariant::fromValue<qint64>(bucket.count)},
        {QStringLiteral("bytes"), QVariant::fromValue<qint64>(bucket.bytes)}};
}

} // namespace

namespace {

// The destination shown: absent reads as home.
const Destination& shown(const std::optional<Destination>& destination)
{
    static const Destination home;
    return destination ? *destination : home;
}

} // namespace

QString AppModel::destinationTitle() const
{
    return shown(destination_).title();
}

QString AppModel::destinationSymbol() const
{
    return shown(destination_).symbol();
}

QString AppModel::destinationTint() const
{
    return shown(destination_).tint();
}

QString AppModel::searchTextForView() const
{
    return QString::fromStdString(searchText_);
}

void AppModel::setSearchTextFromView(const QString& text)
{
    setSearchText(text.toStdString());
}

QVariantMap AppModel::statsForView() const
{
    QVariantMap categories;
    for (FileCategory category : FileCategory::allCases())
        categories.insert(QString::fromUtf8(category.rawValue()), bucket(stats_.bucket(category)));
    return {{QStringLiteral("categories"), categories},
        {QStringLiteral("screenshots"), bucket(stats_.screenshots)},
        {QStringLiteral("largeFiles"), bucket(stats_.largeFiles)},
        {QStringLiteral("downloads"), bucket(stats_.downloads)},
        {QStringLiteral("total"), bucket(stats_.total())}};
}

QString AppModel::listDateFilter() const
{
    return listFilter_.date ? QString::fromUtf8(ListFilter::rawValue(*listFilter_.date))
                            : QString();
}

void AppModel::setListDateFilter(const QString& raw)
{
    ListFilter filter = listFilter_;
    filter.date = ListFilter::dateRange(raw.toStdString());
    setListFilter(filter);
}

QString AppModel::listSizeFilter() const
{
    return listFilter_.size ? QString::fromUtf8(ListFilter::rawValue(*listFilter_.size))
                            : QString();
}

void AppModel::setListSizeFilter(const QString& raw)
{
    ListFilter filter = listFilter_;
    filter.size = ListFilter::sizeRange(raw.toStdString());
    setListFilter(filter);
}

QString AppModel::sortForView() const
{
    return QString::fromUtf8(sort_.rawValue());
}

void AppModel::setSortFromView(const QString& raw)
{
    if (auto sort = FileSort::fromRawValue(raw.toStdString()))
        setSort(*sort);
}

QString AppModel::indexPhase() const
{
    switch (indexState_.phase) {
    case IndexState::Phase::scanning:
        return QStringLiteral("scanning");
    case IndexState::Phase::waiting:
        return QStringLiteral("waiting");
    case IndexState::Phase::ready:
        return QStringLiteral("ready");
    }
    return {};
}

QString AppModel::toastMessage() const
{
    return toast_ ? QString::fromStdString(toast_->message) : QString();
}

QString AppModel::toastSymbol() const
{
    return toast_ ? QString::fromStdString(toast_->symbol) : QString();
}

QString AppModel::layoutForView() const
{
    return layout_ == Layout::list ? QStringLiteral("list") : QStringLiteral("grid");
}

void AppModel::setLayoutFromView(const QString& raw)
{
    if (raw == QLatin1String("list"))
        setLayout(Layout::list);
    else if (raw == QLatin1String("grid"))
        setLayout(Layout::grid);
}

QStringList AppModel::selectionForView() const
{
    QStringList paths;
    for (const auto& path : selection_)
        paths.append(QString::fromStdString(path));
    return paths;
}

QUrl AppModel::previewUrl() const
{
    return previewURL_ ? QUrl::fromEncoded(QByteArray::fromStdString(*previewURL_)) : QUrl();
}

void AppModel::setPreviewUrl(const QUrl& url)
{
    if (url.isEmpty())
        setPreviewURL(std::nullopt);
    else
        setPreviewURL(url.toEncoded().toStdString());
}

} // namespace ambrel
